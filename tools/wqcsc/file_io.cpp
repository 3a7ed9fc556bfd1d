#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "error.h"

namespace wqcsc_tool {

InputFile::InputFile(const std::string &path) : name_(path == "-" ? "standard input" : path) {
    file_ = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) throw ToolError("cannot read " + path + ": " + std::strerror(errno));
    owned_ = file_ != stdin;
    struct stat st;
    std::string problem;
    if (fstat(fileno(file_), &st) != 0) {
        problem = std::strerror(errno);
    } else if (S_ISREG(st.st_mode)) {
        const off_t at = ftello(file_);
        size_ = uint64_t(st.st_size) - (at > 0 && at <= st.st_size ? uint64_t(at) : 0);
    } else if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISSOCK(st.st_mode)) {
        problem = "not a regular file or a stream";
    }
    if (!problem.empty()) {
        if (owned_) std::fclose(file_);
        throw ToolError("cannot read " + name_ + ": " + problem);
    }
}

InputFile::InputFile(FILE *stream, std::string name, std::optional<uint64_t> size)
    : name_(std::move(name)), file_(stream), size_(size) {}

InputFile::~InputFile() {
    if (owned_ && file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

size_t InputFile::read(void *dst, size_t bytes) {
    const size_t got = bytes == 0 ? 0 : std::fread(dst, 1, bytes, file_);
    if (got < bytes && std::ferror(file_)) throw ToolError("cannot read " + name_ + ": " + std::strerror(errno));
    return got;
}

OutputFile::OutputFile(const std::string &path) : path_(path), name_(path == "-" ? "standard output" : path) {
    if (path == "-") {
        file_ = stdout;
        return;
    }
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw ToolError("cannot write " + path + ": a directory");
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // A device or FIFO: renaming over it would replace it with a file.
        file_ = std::fopen(path.c_str(), "wb");
        if (file_ == nullptr) throw ToolError("cannot write " + path + ": " + std::strerror(errno));
        return;
    }
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty() || base == "." || base == "..")
        throw ToolError("cannot write " + path + ": not a file name");
    const std::string pattern = dir + "." + base + ".wqcsc-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) throw ToolError("cannot write " + path + ": " + std::strerror(errno));
    temp_ = name.data();
    // mkstemp makes the file private; give it the mode a plain create would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int e = errno;
        ::close(fd);
        unlink(temp_.c_str());
        throw ToolError("cannot write " + path + ": " + std::strerror(e));
    }
}

OutputFile::~OutputFile() {
    if (!closed_ && file_ != nullptr && file_ != stdout) std::fclose(file_);
    if (!committed_ && !temp_.empty()) unlink(temp_.c_str());
}

void OutputFile::fail(const std::string &what) { throw ToolError("cannot write " + name_ + ": " + what); }

void OutputFile::write(const void *data, size_t bytes) {
    if (bytes != 0 && std::fwrite(data, 1, bytes, file_) != bytes) fail(std::strerror(errno));
}

void OutputFile::close() {
    if (closed_) return;
    closed_ = true;
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    int e = errno;
    const bool closed = file_ == stdout || std::fclose(file_) == 0;
    if (!closed && flushed) e = errno;
    if (!flushed || !closed) fail(std::strerror(e));
}

void OutputFile::commit() {
    close();
    if (!temp_.empty() && std::rename(temp_.c_str(), path_.c_str()) != 0) fail(std::strerror(errno));
    committed_ = true;
}

}  // namespace wqcsc_tool
