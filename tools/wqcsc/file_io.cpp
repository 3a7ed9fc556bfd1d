// SPDX-License-Identifier: BSD-3-Clause
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "error.h"

namespace wqcsc_tool {

namespace {

// Temporary files not yet renamed, for the signal handler. The handler
// removes them itself, rather than setting a flag for the frame loop, so
// that a run blocked in a read of a quiet pipe or FIFO (or inside libpng)
// is stopped as promptly. It does only async-signal-safe things: it walks
// this list with plain loads, calls unlink() and _exit(). Nodes are only
// ever added at the head, fully written before they are published, and
// retired by clearing `live`, never freed: the handler may run on any
// thread at any moment and must never meet a node half-made or freed.
struct TempNode {
    std::atomic<bool> live{false};
    TempNode *next = nullptr;
    size_t capacity = 0;
    char *path = nullptr;
};

std::atomic<TempNode *> temp_list{nullptr};
std::vector<TempNode *> spare_nodes;  // retired, reused for later names
size_t node_count = 0;
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_temporaries_and_exit(int signal) {
    for (TempNode *n = temp_list.load(); n != nullptr; n = n->next)
        if (n->live.load()) unlink(n->path);
    _exit(128 + signal);
}

// Holds the cleanup signals back on this thread from mkstemp() to the
// file's registration, and from the rename to its retirement, so that no
// temporary file exists unknown to the handler.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kCleanupSignals) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
    sigset_t old_;
};

// A retired node is rewritten only while it is not live, so the handler
// sees either no path or a whole one. Throws std::bad_alloc.
TempNode *register_temp(const std::string &path) {
    TempNode *n = nullptr;
    for (size_t i = 0; i < spare_nodes.size(); ++i) {
        if (spare_nodes[i]->capacity > path.size()) {
            n = spare_nodes[i];
            spare_nodes.erase(spare_nodes.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    if (n == nullptr) {
        spare_nodes.reserve(node_count + 1);  // so that retiring cannot fail
        ++node_count;
        n = new TempNode;
        n->capacity = path.size() + 1;
        n->path = new char[n->capacity];
        n->next = temp_list.load();
        std::memcpy(n->path, path.c_str(), path.size() + 1);
        n->live.store(true);
        temp_list.store(n);
        return n;
    }
    std::memcpy(n->path, path.c_str(), path.size() + 1);
    n->live.store(true);
    return n;
}

void retire_temp(TempNode *n) {
    n->live.store(false);
    spare_nodes.push_back(n);
}

// The file a name stands for: symbolic links followed (as open() would, to
// a file that may not exist yet), relative targets taken from the link's
// directory. Throws ToolError for a loop.
std::string follow_links(const std::string &path) {
    std::string at = path;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        if (hops == 40) throw ToolError("cannot write " + path + ": too many levels of symbolic links");
        std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = readlink(at.c_str(), target.data(), target.size());
        if (n < 0 || size_t(n) >= target.size())
            throw ToolError("cannot write " + path + ": cannot read the symbolic link " + at);
        const std::string to(target.data(), size_t(n));
        const size_t slash = at.find_last_of('/');
        at = to[0] == '/' || slash == std::string::npos ? to : at.substr(0, slash + 1) + to;
    }
}

}  // namespace

void remove_temporaries_on_signals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = remove_temporaries_and_exit;
    sigemptyset(&sa.sa_mask);
    for (int s : kCleanupSignals) sigaddset(&sa.sa_mask, s);
    for (int s : kCleanupSignals) {
        // One the tool was started with ignored (nohup, a job started with &
        // from a script) stays ignored, as the caller asked.
        struct sigaction old;
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(s, &sa, nullptr);
    }
}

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
    if (raw_ != nullptr) {
        std::fclose(file_);  // the stream of peek(), which leaves raw_ open
        file_ = raw_;
    }
    if (owned_ && file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

ssize_t InputFile::read_cookie(void *self, char *dst, size_t bytes) {
    InputFile &in = *static_cast<InputFile *>(self);
    if (in.prefix_at_ < in.prefix_.size()) {
        const size_t n = std::min(bytes, in.prefix_.size() - in.prefix_at_);
        std::memcpy(dst, in.prefix_.data() + in.prefix_at_, n);
        in.prefix_at_ += n;
        return ssize_t(n);
    }
    const size_t n = std::fread(dst, 1, bytes, in.raw_);
    return n == 0 && std::ferror(in.raw_) ? -1 : ssize_t(n);
}

std::string InputFile::peek(size_t bytes) {
    if (raw_ == nullptr) {
        cookie_io_functions_t io{};
        io.read = read_cookie;
        FILE *cookie = fopencookie(this, "rb", io);
        if (cookie == nullptr) throw ToolError("cannot read " + name_ + ": " + std::strerror(errno));
        raw_ = file_;
        file_ = cookie;
    }
    if (prefix_at_ != 0) throw ToolError("cannot read " + name_ + ": peeked at after reading");  // a bug
    char chunk[4096];
    while (prefix_.size() < bytes) {
        const size_t n = std::fread(chunk, 1, std::min(sizeof chunk, bytes - prefix_.size()), raw_);
        if (n == 0) {
            if (std::ferror(raw_)) throw ToolError("cannot read " + name_ + ": " + std::strerror(errno));
            break;
        }
        prefix_.append(chunk, n);
    }
    return prefix_.substr(0, bytes);
}

size_t InputFile::read(void *dst, size_t bytes) {
    const size_t got = bytes == 0 ? 0 : std::fread(dst, 1, bytes, file_);
    if (got < bytes && std::ferror(file_)) throw ToolError("cannot read " + name_ + ": " + std::strerror(errno));
    return got;
}

namespace {

// Whether unnamed files are used where the file system has them; the
// variable forces the named fallback, so that it is tested as well.
bool unnamed_files_wanted() {
    static const bool wanted = std::getenv("WQCSC_NO_O_TMPFILE") == nullptr;
    return wanted;
}

// An unnamed file in `dir`, or -1 where the file system (or the kernel) has
// none; the caller then falls back on a named one, which reports any other
// failure (a missing directory) as it always has.
int open_unnamed(const std::string &dir) {
#ifdef O_TMPFILE
    if (!unnamed_files_wanted()) return -1;
    return ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    (void)dir;
    return -1;
#endif
}

// Links the unnamed file open as `fd` under `path`; false with errno set.
bool link_fd(int fd, const std::string &path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT || access("/proc/self/fd", F_OK) == 0) return false;
#ifdef AT_EMPTY_PATH
    return linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;  // no /proc: needs privilege
#else
    return false;
#endif
}

std::string random_suffix() {
    static uint64_t state = uint64_t(getpid()) * 0x9e3779b97f4a7c15u ^ uint64_t(time(nullptr));
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s;
    for (int i = 0; i < 6; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        s.push_back(kChars[(state >> 33) % 62]);
    }
    return s;
}

}  // namespace

OutputFile::OutputFile(const std::string &path) : path_(path), name_(path == "-" ? "standard output" : path) {
    if (path == "-") {
        file_ = stdout;
        return;
    }
    path_ = follow_links(path);
    struct stat st;
    const bool exists = stat(path_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) throw ToolError("cannot write " + path + ": a directory");
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or FIFO: renaming over it would replace it with a file.
        file_ = std::fopen(path_.c_str(), "wb");
        if (file_ == nullptr) throw ToolError("cannot write " + path + ": " + std::strerror(errno));
        return;
    }
    const size_t slash = path_.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    if (base.empty() || base == "." || base == "..")
        throw ToolError("cannot write " + path + ": not a file name");
    replaces_ = exists;
    int fd = open_unnamed(dir);
    if (fd >= 0) {
        kind_ = Kind::unnamed;
        unnamed_fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (unnamed_fd_ < 0) {
            const int e = errno;
            ::close(fd);
            throw ToolError("cannot write " + path + ": " + std::strerror(e));
        }
    } else {
        kind_ = Kind::named;
        fd = open_named(path);
    }
    // The file starts private: give it the mode of the file it replaces, or
    // the one a plain create would.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int e = errno;
        ::close(fd);
        discard();
        throw ToolError("cannot write " + path + ": " + std::strerror(e));
    }
}

int OutputFile::open_named(const std::string &path) {
    const size_t slash = path_.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    const std::string pattern = dir + "." + base + ".wqcsc-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const SignalsHeld held;
    const int fd = mkstemp(name.data());
    if (fd < 0) throw ToolError("cannot write " + path + ": " + std::strerror(errno));
    temp_ = name.data();
    try {
        registered_ = register_temp(temp_);
    } catch (const std::bad_alloc &) {
        ::close(fd);
        unlink(temp_.c_str());
        temp_.clear();
        throw;
    }
    return fd;
}

void OutputFile::link_unnamed() {
    if (!replaces_ && link_fd(unnamed_fd_, path_)) return;
    if (!replaces_ && errno != EEXIST) fail(std::strerror(errno));
    // An existing file is replaced in one rename: the new file is given a
    // temporary name first, known to the signal handler for that moment.
    const size_t slash = path_.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    const SignalsHeld held;
    for (int attempt = 0;; ++attempt) {
        temp_ = dir + "." + base + ".wqcsc-" + random_suffix();
        registered_ = register_temp(temp_);
        if (link_fd(unnamed_fd_, temp_)) break;
        const int e = errno;
        retire_temp(static_cast<TempNode *>(registered_));
        registered_ = nullptr;
        temp_.clear();
        if (e != EEXIST || attempt == 100) fail(std::strerror(e));
    }
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
        const int e = errno;
        unlink(temp_.c_str());
        retire_temp(static_cast<TempNode *>(registered_));
        registered_ = nullptr;
        temp_.clear();
        fail(std::strerror(e));
    }
    retire_temp(static_cast<TempNode *>(registered_));
    registered_ = nullptr;
    temp_.clear();
}

void OutputFile::discard() {
    if (unnamed_fd_ >= 0) {
        ::close(unnamed_fd_);  // an unnamed file not linked vanishes with its last descriptor
        unnamed_fd_ = -1;
    }
    if (temp_.empty() || committed_) return;
    const SignalsHeld held;
    unlink(temp_.c_str());
    if (registered_ != nullptr) retire_temp(static_cast<TempNode *>(registered_));
    registered_ = nullptr;
    committed_ = true;
}

OutputFile::~OutputFile() {
    if (!closed_ && file_ != nullptr && file_ != stdout) std::fclose(file_);
    discard();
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

void OutputFile::flush() {
    if (std::fflush(file_) != 0) fail(std::strerror(errno));
}

void OutputFile::commit() {
    close();
    if (kind_ == Kind::unnamed) {
        link_unnamed();
        ::close(unnamed_fd_);
        unnamed_fd_ = -1;
        committed_ = true;
        return;
    }
    if (temp_.empty()) {
        committed_ = true;
        return;
    }
    const SignalsHeld held;
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) fail(std::strerror(errno));
    retire_temp(static_cast<TempNode *>(registered_));
    registered_ = nullptr;
    committed_ = true;
}

}  // namespace wqcsc_tool
