/* SPDX-License-Identifier: BSD-3-Clause */
#pragma once

// Files as the tool uses them. Inputs are regular files or streams (standard
// input as "-", pipes, FIFOs); outputs appear under their name only when
// complete, or go straight to standard output ("-") or to an existing device
// or FIFO.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include <sys/types.h>

namespace wqcsc_tool {

// An input opened for reading; throws ToolError("cannot read ...").
class InputFile {
public:
    // "-" is standard input.
    explicit InputFile(const std::string &path);
    // An already open stream, not closed here (tests and fuzzers read from
    // memory); `size` is the byte count when it is known.
    InputFile(FILE *stream, std::string name, std::optional<uint64_t> size);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    FILE *get() const { return file_; }
    // The path, or "standard input".
    const std::string &name() const { return name_; }
    // Bytes from the current position to the end, for regular files.
    std::optional<uint64_t> size() const { return size_; }
    // Reads up to `bytes`; fewer only at the end of the input. Throws
    // ToolError on a read error.
    size_t read(void *dst, size_t bytes);
    // The first `bytes` bytes (fewer if the input is shorter), left to be
    // read again through get(); only before anything else is read. A pipe
    // cannot be rewound, so from then on get() is a stream that gives these
    // bytes first and then the rest of the input.
    std::string peek(size_t bytes);

private:
    static ssize_t read_cookie(void *self, char *dst, size_t bytes);
    std::string name_;
    FILE *file_ = nullptr;
    FILE *raw_ = nullptr;  // the stream under file_ once peek() is used
    bool owned_ = false;
    std::optional<uint64_t> size_;
    std::string prefix_;
    size_t prefix_at_ = 0;
};

// On SIGINT, SIGTERM and SIGHUP: removes every temporary file of the run
// and exits with status 128 + the signal. Bytes already written to a stream
// stay written. Signals that were ignored when the tool started stay so.
void remove_temporaries_on_signals();

// A named output is written into an unnamed file in the directory of `path`
// (O_TMPFILE), linked into place on commit(): no kill, not even SIGKILL,
// leaves anything behind. Where the file system has no O_TMPFILE (or
// WQCSC_NO_O_TMPFILE is set in the environment) it is a named temporary file
// beside `path` instead (same directory, so the final rename is atomic),
// moved to `path` on commit(). An existing `path` is replaced atomically:
// the unnamed file gets a temporary name for the moment of the rename.
// A symbolic link is followed: the temporary file goes beside the file it
// names, which is then replaced, and the link stays. An existing file's
// permission bits are kept; other names (hard links) of it keep the old
// bytes, since the rename gives the name a new file.
// Destroyed without a successful commit(), it removes the temporary file:
// nothing half-written ever appears under `path`, and an existing file there
// stays as it was. "-" is standard output, and an existing non-regular file
// (a FIFO, /dev/null) is written in place: both receive the bytes as they
// come.
class OutputFile {
public:
    explicit OutputFile(const std::string &path);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    FILE *get() const { return file_; }
    // The path, or "standard output".
    const std::string &name() const { return name_; }
    bool is_stream() const { return kind_ == Kind::stream; }
    void write(const void *data, size_t bytes);
    // Flushes and closes the file (standard output is flushed only); throws
    // ToolError if anything could not be written. commit() closes first if
    // needed, then gives the file its name.
    void close();
    void commit();
    // Sends what is buffered on to a stream, so that a frame written is
    // there even if the run is then stopped.
    void flush();

private:
    enum class Kind { stream, unnamed, named };
    [[noreturn]] void fail(const std::string &what);
    // Makes the named temporary file and registers it for the signal handler.
    int open_named(const std::string &path);
    // Gives the unnamed file its name.
    void link_unnamed();
    // Removes the temporary file, if it is still there.
    void discard();
    std::string path_, name_, temp_;  // path_: the file written, links followed
    void *registered_ = nullptr;       // the temporary file's entry for the signal handler
    Kind kind_ = Kind::stream;
    bool replaces_ = false;  // path_ existed when the output was opened
    int unnamed_fd_ = -1;    // kept open to link the unnamed file once file_ is closed
    FILE *file_ = nullptr;
    bool closed_ = false, committed_ = false;
};

}  // namespace wqcsc_tool
