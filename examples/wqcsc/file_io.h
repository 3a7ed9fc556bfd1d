#pragma once

// Files as the tool opens them: inputs must be readable regular files, and
// outputs appear under their name only when complete.
#include <cstdint>
#include <cstdio>
#include <string>

namespace wqcsc_tool {

// An opened regular file for reading; throws ToolError("cannot read ...").
class InputFile {
public:
    explicit InputFile(const std::string &path);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    FILE *get() const { return file_; }
    uint64_t size() const { return size_; }
    const std::string &path() const { return path_; }

private:
    std::string path_;
    FILE *file_ = nullptr;
    uint64_t size_ = 0;
};

// Writes into a temporary file beside `path` (same directory, so the final
// rename is atomic) and moves it to `path` on commit(). Destroyed without a
// successful commit(), it removes the temporary file: nothing half-written
// ever appears under `path`, and an existing file there stays as it was.
class OutputFile {
public:
    explicit OutputFile(const std::string &path);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    FILE *get() const { return file_; }
    void write(const void *data, size_t bytes);
    void commit();

private:
    void fail(const std::string &what);
    std::string path_, temp_;
    FILE *file_ = nullptr;
    bool committed_ = false;
};

}  // namespace wqcsc_tool
