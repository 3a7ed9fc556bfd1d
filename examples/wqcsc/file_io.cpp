/*
 * Opens regular files for reading, and writes output so that the target name appears only when
 * complete. OutputFile collects the bytes in a temporary file; commit closes it and renames it
 * over the target, and without a successful commit the destructor deletes it. Failures are thrown
 * as ToolError.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "error.h"

namespace wqcsc_tool {

InputFile::InputFile(const std::string &path) : path_(path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) throw ToolError("cannot read " + path + ": " + std::strerror(errno));
    struct stat st;
    if (fstat(fileno(file_), &st) != 0) {
        // fclose may change errno, so it is saved first. The file is closed by hand because a
        // throwing constructor runs no destructor.
        const int e = errno;
        std::fclose(file_);
        throw ToolError("cannot read " + path + ": " + std::strerror(e));
    }
    if (!S_ISREG(st.st_mode)) {
        std::fclose(file_);
        throw ToolError("cannot read " + path + ": not a regular file");
    }
    size_ = uint64_t(st.st_size);
}

InputFile::~InputFile() { std::fclose(file_); }

OutputFile::OutputFile(const std::string &path) : path_(path) {
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty() || base == "." || base == "..")
        throw ToolError("cannot write " + path + ": not a file name");
    // The temporary file shares the target's directory because rename cannot cross file systems:
    // "out/a.nv12" becomes "out/.a.nv12." plus a suffix.
    const std::string pattern = dir + "." + base + ".wqcsc-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) throw ToolError("cannot write " + path + ": " + std::strerror(errno));
    temp_ = name.data();
    // mkstemp makes the file private; give it the mode a plain create would.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is restored at once; 022 gives mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int e = errno;
        close(fd);
        unlink(temp_.c_str());
        throw ToolError("cannot write " + path + ": " + std::strerror(e));
    }
}

OutputFile::~OutputFile() {
    if (committed_) return;
    if (file_ != nullptr) std::fclose(file_);
    unlink(temp_.c_str());
}

void OutputFile::fail(const std::string &what) { throw ToolError("cannot write " + path_ + ": " + what); }

void OutputFile::write(const void *data, size_t bytes) {
    if (bytes != 0 && std::fwrite(data, 1, bytes, file_) != bytes) fail(std::strerror(errno));
}

void OutputFile::commit() {
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    // Keeps the first error, as fclose may overwrite errno.
    int e = errno;
    const bool closed = std::fclose(file_) == 0;
    if (!closed && flushed) e = errno;
    // Stops the destructor from closing the file twice if a step below throws.
    file_ = nullptr;
    if (!flushed || !closed) fail(std::strerror(e));
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) fail(std::strerror(errno));
    committed_ = true;
}

}  // namespace wqcsc_tool
