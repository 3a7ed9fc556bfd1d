// SPDX-License-Identifier: BSD-3-Clause
// The wqcsc tool as a user meets it, run as a process: signals, outputs
// through links and with modes, standard input told by its first bytes,
// warnings and exit statuses. The tool's path is the first argument.

// GCC 12 warns inside <regex> (-Wmaybe-uninitialized) when the sanitizers
// are on: a false positive in libstdc++'s own code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "error.h"
#include "png_io.h"

#if WQCSC_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

std::string tool;        // argv[1]
std::string photo_path;  // argv[2], a PNG

std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void spit(const std::string &path, const std::string &bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

bool exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The names in `dir` that the tool's temporary files would have.
std::vector<std::string> temporaries(const std::string &dir) {
    std::vector<std::string> found;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::strstr(e->d_name, ".wqcsc-") != nullptr) found.push_back(e->d_name);
        closedir(d);
    }
    return found;
}

// How many outputs the process `pid` is writing in `dir`: files it has open
// there that are temporary, named (".x.wqcsc-...") or unnamed (O_TMPFILE,
// shown as "dir/#123 (deleted)"), each counted once however many
// descriptors it has.
size_t outputs_open_in(pid_t pid, const std::string &dir) {
    std::set<ino_t> files;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    if (DIR *d = opendir(fds.c_str())) {
        while (dirent *e = readdir(d)) {
            char target[4096];
            const std::string fd = fds + "/" + e->d_name;
            const ssize_t len = readlink(fd.c_str(), target, sizeof target - 1);
            struct stat st;
            if (len <= 0 || stat(fd.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            target[len] = '\0';
            const std::string t(target);
            if (t.compare(0, dir.size() + 1, dir + "/") != 0) continue;
            const std::string base = t.substr(dir.size() + 1);
            const bool unnamed = base[0] == '#' && base.find(" (deleted)") != std::string::npos;
            if (base.find('/') == std::string::npos && (unnamed || base.find(".wqcsc-") != std::string::npos))
                files.insert(st.st_ino);
        }
        closedir(d);
    }
    return files.size();
}

bool slow() { return std::getenv("WQCSC_SLOW") != nullptr; }

// Waits for a condition the tool makes true as it works (no time is assumed:
// the generous bound only keeps a broken tool from hanging the test).
bool eventually(const std::function<bool()> &condition) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class Work : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "wqcsc_cli.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        char *abs = realpath(name, nullptr);
        dir_ = abs;
        std::free(abs);
    }
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(dir_);  // kept to look at otherwise
    }
    std::string at(const std::string &name) const { return dir_ + "/" + name; }

    // Starts the tool in the work directory, stdin from `in` (a file of the
    // work directory, or /dev/null), stdout and stderr into files there.
    pid_t start(const std::vector<std::string> &args, const std::string &in = "", int ignored = 0) const {
        const pid_t pid = fork();
        if (pid == 0) {
            if (ignored != 0) signal(ignored, SIG_IGN);  // as nohup does
            for (const std::string &e : env_) putenv(const_cast<char *>(e.c_str()));
            if (address_space_ != 0) {
                const rlimit limit{rlim_t(address_space_), rlim_t(address_space_)};
                if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
            }
            if (chdir(dir_.c_str()) != 0) _exit(127);
            const int fd0 = open(in.empty() ? "/dev/null" : in.c_str(), O_RDONLY);
            const int fd1 = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int fd2 = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd0 < 0 || fd1 < 0 || fd2 < 0) _exit(127);
            dup2(fd0, 0), dup2(fd1, 1), dup2(fd2, 2);
            std::vector<char *> argv{const_cast<char *>(tool.c_str())};
            for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(tool.c_str(), argv.data());
            _exit(127);
        }
        return pid;
    }
    // The exit status (1000 + the signal for a kill); the peak resident
    // memory goes to peak_kib_.
    int status_of(pid_t pid) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid) return -1;
        peak_kib_ = usage.ru_maxrss;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    // Runs the tool to its end, with `stdin_bytes` through a pipe (a FIFO
    // fed by a thread, so the tool cannot seek back in it).
    int run(const std::vector<std::string> &args, const std::string *stdin_bytes = nullptr) {
        if (stdin_bytes == nullptr) return status_of(start(args));
        const std::string fifo = at("stdin.fifo");
        unlink(fifo.c_str());
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const pid_t pid = start(args, fifo);
        std::thread feed([&] {
            const int fd = open(fifo.c_str(), O_WRONLY);
            for (size_t done = 0; fd >= 0 && done < stdin_bytes->size();) {
                const ssize_t n = write(fd, stdin_bytes->data() + done, stdin_bytes->size() - done);
                if (n <= 0) break;  // the tool stopped reading
                done += size_t(n);
            }
            if (fd >= 0) close(fd);
        });
        const int status = status_of(pid);
        feed.join();
        return status;
    }
    // The peak of a run that converts one tiny frame: what the tool costs
    // at all, with the pages it shares with this process until its exec
    // (which its peak counts, much under the sanitizers).
    long baseline_kib() {
        spit(at("tiny.nv12"), "abcdefghijkl");
        const size_t limit = address_space_;
        address_space_ = 0;
        EXPECT_EQ(run({"-q", "-s", "4x2", "-t", "rgba", "tiny.nv12", "/dev/null"}), 0);
        address_space_ = limit;
        return peak_kib_;
    }
    std::string err() const { return slurp(at("stderr.txt")); }
    std::string out() const { return slurp(at("stdout.txt")); }

    std::string dir_;
    std::vector<std::string> env_;  // NAME=VALUE set for the tool
    size_t address_space_ = 0;      // RLIMIT_AS of the tool, when not 0
    long peak_kib_ = 0;             // of the last run waited for
};

const std::string kNv12Frame = "abcdefghijkl";  // 4x2
const std::string kY4m = "YUV4MPEG2 W4 H2 F25:1 Ip XCOLORRANGE=FULL\nFRAME\n" + kNv12Frame;

// ---------------------------------------------------------- links and modes

struct LinkCase {
    const char *name;
    // Lays out the work directory; returns the output name to give the tool.
    std::function<std::string(const std::string &dir)> setup;
    const char *written;  // the file that must then hold the conversion
    mode_t mode;          // and its permission bits
    const char *link;     // a name that must still be a symbolic link, or ""
    const char *kept;     // a name that must still hold "old", or ""
};

std::string mk(const std::string &path, mode_t mode) {
    spit(path, "old");
    chmod(path.c_str(), mode);
    return path;
}

const mode_t kUmasked = [] {
    const mode_t m = umask(0);
    umask(m);
    return 0666 & ~m;
}();

const LinkCase kLinkCases[] = {
    {"new_file", [](const std::string &) { return std::string("o.rgba"); }, "o.rgba", kUmasked, "", ""},
    {"mode_kept", [](const std::string &d) { mk(d + "/o.rgba", 0640); return std::string("o.rgba"); }, "o.rgba", 0640,
     "", ""},
    {"private_kept", [](const std::string &d) { mk(d + "/o.rgba", 0600); return std::string("o.rgba"); }, "o.rgba",
     0600, "", ""},
    {"through_link",
     [](const std::string &d) {
         mk(d + "/t.rgba", 0640);
         symlink("t.rgba", (d + "/o.rgba").c_str());
         return std::string("o.rgba");
     },
     "t.rgba", 0640, "o.rgba", ""},
    {"link_to_other_dir",
     [](const std::string &d) {
         mkdir((d + "/a").c_str(), 0777), mkdir((d + "/b").c_str(), 0777);
         mk(d + "/b/t.rgba", 0604);
         symlink("../b/t.rgba", (d + "/a/o.rgba").c_str());
         return std::string("a/o.rgba");
     },
     "b/t.rgba", 0604, "a/o.rgba", ""},
    {"chain_of_links",
     [](const std::string &d) {
         mk(d + "/t.rgba", 0660);
         symlink("t.rgba", (d + "/l1").c_str());
         symlink(d.c_str(), (d + "/here").c_str());
         symlink("here/l1", (d + "/o.rgba").c_str());
         return std::string("o.rgba");
     },
     "t.rgba", 0660, "l1", ""},
    {"dangling_link",
     [](const std::string &d) {
         symlink("made.rgba", (d + "/o.rgba").c_str());
         return std::string("o.rgba");
     },
     "made.rgba", kUmasked, "o.rgba", ""},
    // A hard link: the name written gets a new file; the other name keeps
    // the old one.
    {"hard_link",
     [](const std::string &d) {
         mk(d + "/o.rgba", 0640);
         link((d + "/o.rgba").c_str(), (d + "/other").c_str());
         return std::string("o.rgba");
     },
     "o.rgba", 0640, "", "other"},
};

class Links : public Work, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(Links, WriteThroughAndKeepMode) {
    const LinkCase &c = GetParam();
    spit(at("in.nv12"), kNv12Frame);
    const std::string output = c.setup(dir_);
    ASSERT_EQ(run({"-q", "-s", "4x2", "-t", "rgba", "in.nv12", output}), 0) << err();
    struct stat st;
    ASSERT_EQ(lstat(at(c.written).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 32);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_nlink, 1u);
    if (*c.link != '\0') {
        ASSERT_EQ(lstat(at(c.link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.link << " was replaced";
    }
    if (*c.kept != '\0') {
        EXPECT_EQ(slurp(at(c.kept)), "old");
    }
    EXPECT_TRUE(temporaries(dir_).empty());
    for (const char *sub : {"a", "b"}) EXPECT_TRUE(temporaries(at(sub)).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Links, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<LinkCase> &i) { return std::string(i.param.name); });

// A failed conversion leaves the link and the file it names as they were.
TEST_F(Work, FailureLeavesLinkAndTarget) {
    spit(at("short.nv12"), "abc");
    mk(at("t.rgba"), 0640);
    ASSERT_EQ(symlink("t.rgba", at("o.rgba").c_str()), 0);
    EXPECT_EQ(run({"-s", "4x2", "short.nv12", "o.rgba"}), 1);
    struct stat st;
    ASSERT_EQ(lstat(at("o.rgba").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(at("t.rgba")), "old");
    EXPECT_TRUE(temporaries(dir_).empty());
}

TEST_F(Work, LinkLoopIsAnError) {
    spit(at("in.nv12"), kNv12Frame);
    ASSERT_EQ(symlink("loop2", at("loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", at("loop2").c_str()), 0);
    EXPECT_EQ(run({"-s", "4x2", "-t", "rgba", "in.nv12", "loop1"}), 1);
    EXPECT_EQ(err(), "wqcsc: cannot write loop1: too many levels of symbolic links\n");
    EXPECT_TRUE(temporaries(dir_).empty());
}

// ------------------------------------- standard input, warnings, statuses

uint32_t crc32(const std::string &bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The photo with an acTL chunk after its IHDR: an animation to readers that
// know APNG, its first frame to libpng.
std::string animated_png() {
    const std::string png = slurp(photo_path);
    const std::string data = "acTL" + be32(2) + be32(0);
    const std::string chunk = be32(8) + data + be32(crc32(data));
    return png.substr(0, 33) + chunk + png.substr(33);
}

struct Expect {
    const char *file;
    long bytes;  // -1: must not exist
};

struct CliCase {
    const char *name;
    std::vector<std::string> args;
    const char *stdin_kind;  // nullptr: none; else a key of inputs() fed through a pipe
    int status;
    const char *err;  // a regex for the whole of stderr
    std::vector<Expect> files;
    bool stdout_empty;
};

std::string inputs(const std::string &key) {
    const std::string head = "YUV4MPEG2 W4 H2 F25:1 ";
    if (key == "y4m") return kY4m;
    if (key == "nv12") return kNv12Frame;
    if (key == "empty") return "";
    if (key == "png") return slurp(photo_path);
    if (key == "unknown_range") return head + "Ip XCOLORRANGE=foo\nFRAME\n" + kNv12Frame;
    if (key == "no_range") return head + "Ip\nFRAME\n" + kNv12Frame;
    if (key == "header_only") return head + "Ip XCOLORRANGE=FULL\n";
    if (key == "newline_after") return kY4m + "\n";
    if (key == "spaces_after") return kY4m + " \r\n\t\n";
    if (key == "garbage_after") return kY4m + "\nx";
    if (key == "top_first") return head + "It XCOLORRANGE=FULL\nFRAME\n" + kNv12Frame;
    if (key == "bottom_first") return head + "Ib XCOLORRANGE=FULL\nFRAME\n" + kNv12Frame;
    if (key == "apng") return animated_png();
    if (key == "nv12x3") return kNv12Frame + kNv12Frame + kNv12Frame;
    return "unknown key " + key;
}

const char *const kFiles[] = {"y4m", "nv12", "unknown_range", "no_range", "header_only", "newline_after",
                              "spaces_after", "garbage_after", "top_first", "bottom_first", "nv12x3"};

const CliCase kCliCases[] = {
    // Standard input without -f: Y4M and PNG are recognised, raw is not.
    {"stdin_y4m", {"-t", "nv12", "-", "o.nv12"}, "y4m", 0, "", {{"o.nv12", 12}}, false},
    {"stdin_y4m_to_stdout", {"-t", "i420", "-", "-"}, "y4m", 0, "", {}, false},
    {"stdin_png", {"-q", "-t", "rgba", "-", "o.rgba"}, "png", 0, "", {{"o.rgba", 4 * 256 * 192}}, false},
    {"stdin_raw", {"-t", "rgba", "-", "o.rgba"}, "nv12", 2,
     "wqcsc: standard input is neither Y4M nor PNG \\(raw frames do not say what they are\\): name its format with "
     "-f FMT and its size with -s WIDTHxHEIGHT\n",
     {{"o.rgba", -1}}, true},
    {"stdin_empty", {"-t", "rgba", "-", "o.rgba"}, "empty", 1, "wqcsc: standard input is empty\n", {{"o.rgba", -1}},
     true},
    {"stdin_raw_named", {"-q", "-f", "nv12", "-s", "4x2", "-t", "rgba", "-", "o.rgba"}, "nv12", 0, "",
     {{"o.rgba", 32}}, true},
    // A missing -s is a command-line error, like the others.
    {"stdin_raw_no_size", {"-f", "nv12", "-t", "rgba", "-", "o.rgba"}, "nv12", 2,
     "wqcsc: standard input is a raw nv12 file: give its size with -s WIDTHxHEIGHT\n", {{"o.rgba", -1}}, true},
    {"file_no_size", {"-f", "nv12", "nv12", "o.rgba"}, nullptr, 2,
     "wqcsc: nv12 is a raw nv12 file: give its size with -s WIDTHxHEIGHT\n", {{"o.rgba", -1}}, true},
    {"bad_start_number", {"--start-number", "x", "y4m", "o.png"}, nullptr, 2,
     "wqcsc: bad start number 'x': expected a number from 0\n", {{"o.png", -1}}, true},
    // Colour range: unknown values are named as such and read as limited,
    // as untagged streams are (without a word: that is the convention).
    {"unknown_range", {"-f", "y4m", "unknown_range", "o.rgba"}, nullptr, 0,
     "wqcsc: warning: unknown_range gives an unknown colour range \\(XCOLORRANGE=foo\\), so it was read as limited "
     "range, .*\n",
     {{"o.rgba", 32}}, false},
    {"no_range", {"-f", "y4m", "no_range", "o.rgba"}, nullptr, 0, "", {{"o.rgba", 32}}, false},
    // Colour options: bad values are command-line errors that write nothing,
    // and options the conversion has no use for are said to be ignored.
    {"bad_matrix", {"--matrix", "bt610", "-f", "y4m", "y4m", "o.rgba"}, nullptr, 2,
     "wqcsc: bad matrix 'bt610': expected bt601, bt709 or bt2020\n", {{"o.rgba", -1}}, true},
    {"bad_range", {"-f", "y4m", "--range", "studio", "y4m", "o.rgba"}, nullptr, 2,
     "wqcsc: bad range 'studio': expected full \\(or pc\\) or limited \\(or tv\\)\n", {{"o.rgba", -1}}, true},
    {"bad_chroma", {"--chroma", "centre", "-s", "4x2", "-f", "nv12", "nv12", "o.y4m"}, nullptr, 2,
     "wqcsc: bad chroma 'centre': expected topleft, center \\(or average\\) or left\n", {{"o.y4m", -1}}, true},
    {"bad_upsample", {"--upsample", "bicubic", "-s", "4x2", "-f", "nv12", "nv12", "o.rgba"}, nullptr, 2,
     "wqcsc: bad upsampling 'bicubic': expected nearest or linear\n", {{"o.rgba", -1}}, true},
    {"bad_format_yuv411p", {"-t", "yuv411p", "-s", "4x2", "-f", "nv12", "nv12", "o.raw"}, nullptr, 2,
     "wqcsc: unknown format 'yuv411p' \\(known: .*yuyv422.*gray, y4m\\)\n", {{"o.raw", -1}}, true},
    {"matrix_without_value", {"-f", "y4m", "y4m", "o.rgba", "--matrix"}, nullptr, 2,
     "wqcsc: option --matrix needs a value \\(see wqcsc --help\\)\n", {{"o.rgba", -1}}, true},
    {"chroma_ignored", {"--chroma", "average", "-f", "y4m", "y4m", "o.rgba"}, nullptr, 0,
     "wqcsc: warning: --chroma was ignored: only conversions that reduce chroma \\(RGB to 4:2:0 or 4:2:2, 4:4:4 "
     "to 4:2:2, \\.\\.\\.\\), linear upsampling and 4:2:0 Y4M output use the siting \\(y4m to rgba\\)\n",
     {{"o.rgba", 32}}, false},
    {"upsample_ignored", {"--upsample", "linear", "-s", "4x2", "-f", "nv12", "nv12", "o.i420"}, nullptr, 0,
     "wqcsc: warning: --upsample was ignored: only conversions from 4:2:0 or 4:2:2 to RGB or to more chroma "
     "samples fill pixels between chroma samples \\(nv12 to i420\\)\n",
     {{"o.i420", 12}}, false},
    {"matrix_ignored", {"--matrix", "BT709", "-f", "y4m", "y4m", "o.nv12"}, nullptr, 0,
     "wqcsc: warning: --matrix was ignored: only conversions between RGB and YCbCr use a matrix \\(y4m to "
     "nv12\\)\n",
     {{"o.nv12", 12}}, false},
    {"range_ignored", {"--range", "tv", "-s", "4x2", "-f", "nv12", "nv12", "o.i420"}, nullptr, 0,
     "wqcsc: warning: --range was ignored: the samples are copied unchanged and i420 does not carry a range "
     "\\(nv12 to i420\\)\n",
     {{"o.i420", 12}}, false},
    // No frames at all is said so, with or without --frames.
    {"no_frames", {"-f", "y4m", "header_only", "o.nv12"}, nullptr, 1, "wqcsc: header_only holds no frames\n",
     {{"o.nv12", -1}}, true},
    {"no_frames_selected", {"-f", "y4m", "--frames", "2:", "header_only", "o.nv12"}, nullptr, 1,
     "wqcsc: header_only holds no frames\n", {{"o.nv12", -1}}, true},
    {"no_frames_stdin", {"-f", "nv12", "-s", "4x2", "-t", "rgba", "-", "o.rgba"}, "empty", 1,
     "wqcsc: standard input holds no frames\n", {{"o.rgba", -1}}, true},
    // Whitespace after the last frame is passed over, anything else is not.
    {"newline_after", {"-f", "y4m", "newline_after", "o.nv12"}, nullptr, 0,
     "wqcsc: warning: newline_after ends with 1 byte of whitespace after its last frame, ignored\n",
     {{"o.nv12", 12}}, false},
    {"spaces_after_stdin", {"-t", "nv12", "-", "o.nv12"}, "spaces_after", 0,
     "wqcsc: warning: standard input ends with 5 bytes of whitespace after its last frame, ignored\n",
     {{"o.nv12", 12}}, false},
    {"garbage_after", {"-f", "y4m", "garbage_after", "o.nv12"}, nullptr, 1,
     "wqcsc: garbage_after: frame 1 starts with whitespace instead of FRAME\n", {{"o.nv12", -1}}, true},
    // Options that have nothing to act on, and what is converted other than
    // it is.
    {"size_with_y4m", {"-s", "8x8", "-f", "y4m", "y4m", "o.nv12"}, nullptr, 0,
     "wqcsc: warning: -s 8x8 was ignored: y4m gives its own size \\(4x2\\)\n", {{"o.nv12", 12}}, false},
    {"rate_with_raw_output", {"-r", "30", "-s", "4x2", "-f", "nv12", "nv12", "o.rgba"}, nullptr, 0,
     "wqcsc: warning: -r was ignored: only Y4M output carries a frame rate, not rgba\n", {{"o.rgba", 32}}, false},
    {"rate_with_y4m_output", {"-r", "30", "-s", "4x2", "-f", "nv12", "nv12", "o.y4m"}, nullptr, 0, "",
     {{"o.y4m", -2}}, false},
    {"animated_png", {"-t", "rgba", "-", "o.rgba"}, "apng", 0,
     "wqcsc: warning: standard input is an animated PNG: only its first frame \\(the default image\\) was read\n",
     {{"o.rgba", 4 * 256 * 192}}, false},
    {"interlaced_top", {"-f", "y4m", "top_first", "o.nv12"}, nullptr, 0,
     "wqcsc: warning: top_first is interlaced \\(It\\), and its frames were converted as progressive pictures: .*\n",
     {{"o.nv12", 12}}, false},
    {"interlaced_bottom", {"-t", "nv12", "-", "o.nv12"}, "bottom_first", 0,
     "wqcsc: warning: standard input is interlaced \\(Ib\\), .*\n", {{"o.nv12", 12}}, false},
    {"quiet_warnings", {"-q", "-f", "y4m", "-s", "8x8", "top_first", "o.nv12"}, nullptr, 0, "", {{"o.nv12", 12}},
     true},
    // Batch lines go to stderr with all other progress.
    {"batch_lines", {"-s", "4x2", "-f", "nv12", "-t", "rgba", "-d", "outdir", "nv12", "nv12x3"}, nullptr, 0,
     "\\[1/2\\] nv12 -> outdir/nv12.rgba\n\\[2/2\\] nv12x3 -> outdir/nv12x3.rgba\nwqcsc: 3 frames in .*\n",
     {{"outdir/nv12.rgba", 32}, {"outdir/nv12x3.rgba", 96}}, true},
    // PNG options: the zlib level and the pixel limit.
    {"bad_png_level", {"--png-level", "10", "-s", "4x2", "-f", "nv12", "nv12", "o.png"}, nullptr, 2,
     "wqcsc: bad PNG level '10': expected 0 \\(no compression\\) to 9 \\(smallest\\)\n", {{"o.png", -1}}, true},
    {"bad_max_pixels", {"--max-pixels", "many", "-t", "rgba", "-", "o.rgba"}, nullptr, 2,
     "wqcsc: bad pixel limit 'many': expected a number of pixels \\(0: no limit\\)\n", {{"o.rgba", -1}}, true},
    {"png_over_limit", {"--max-pixels", "1000", "-t", "rgba", "-", "o.rgba"}, "png", 1,
     "wqcsc: cannot read standard input: a 256x192 image is too large \\(more than 1000 pixels; raise the limit "
     "with --max-pixels N\\)\n",
     {{"o.rgba", -1}}, true},
    {"png_at_limit", {"-q", "--max-pixels", "49152", "-t", "rgba", "-", "o.rgba"}, "png", 0, "",
     {{"o.rgba", 4 * 256 * 192}}, true},
    // PNG sequences are numbered from 1 as FFmpeg's, or from --start-number.
    {"start_default", {"-q", "-s", "4x2", "-f", "nv12", "nv12x3", "f-%d.png"}, nullptr, 0, "",
     {{"f-0.png", -1}, {"f-1.png", -2}, {"f-3.png", -2}, {"f-4.png", -1}}, true},
    {"start_zero", {"-q", "-s", "4x2", "-f", "nv12", "--start-number", "0", "nv12x3", "f-%d.png"}, nullptr, 0, "",
     {{"f-0.png", -2}, {"f-2.png", -2}, {"f-3.png", -1}}, true},
    {"start_with_frames", {"-q", "-s", "4x2", "-f", "nv12", "--start-number", "100", "--frames", "1:", "nv12x3",
                           "f-%04d.png"},
     nullptr, 0, "", {{"f-0100.png", -1}, {"f-0101.png", -2}, {"f-0102.png", -2}, {"f-0103.png", -1}}, true},
};

class Cli : public Work, public ::testing::WithParamInterface<CliCase> {};

TEST_P(Cli, StatusMessagesAndFiles) {
    const CliCase &c = GetParam();
    const bool needs_png = std::string(c.name).find("png") != std::string::npos ||
                           std::string(c.name).find("start") != std::string::npos;
    if (needs_png && !wqcsc_tool::png_supported()) GTEST_SKIP() << "built without libpng";
    for (const char *f : kFiles) spit(at(f), inputs(f));
    const std::string in = c.stdin_kind ? inputs(c.stdin_kind) : "";
    const int status = run(c.args, c.stdin_kind ? &in : nullptr);
    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(std::regex_match(err(), std::regex(c.err))) << "stderr:\n" << err();
    if (c.stdout_empty) {
        EXPECT_EQ(out(), "");
    }
    for (const Expect &e : c.files) {
        struct stat st;
        const bool there = stat(at(e.file).c_str(), &st) == 0;
        EXPECT_EQ(there, e.bytes != -1) << e.file;
        if (there && e.bytes >= 0) {
            EXPECT_EQ(st.st_size, e.bytes) << e.file;
        }
    }
    EXPECT_TRUE(temporaries(dir_).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Cli, ::testing::ValuesIn(kCliCases),
                         [](const ::testing::TestParamInfo<CliCase> &i) { return std::string(i.param.name); });

// Standard input told to be Y4M loses none of its bytes (its samples come
// out as they went in).
TEST_F(Work, DetectedInputLosesNoBytes) {
    for (const char *key : {"y4m", "spaces_after"}) {
        SCOPED_TRACE(key);
        const std::string in = inputs(key);
        ASSERT_EQ(run({"-q", "-t", "i420", "-", "-"}, &in), 0) << err();
        EXPECT_EQ(out(), kNv12Frame);
    }
}

// ------------------------------------------------------------------ colour

// How a Y4M input's XCOLORRANGE and --range decide the range its samples are
// read in: each decode equals that of the same samples as raw I420 with that
// range named.
TEST_F(Work, Y4mRangeTags) {
    const struct {
        const char *tag;    // header parameters after the size
        const char *range;  // --range, or ""
        const char *read;   // the range the samples must be read in
        const char *warning;
    } cases[] = {
        {"XCOLORRANGE=FULL", "", "full", ""},
        {"XCOLORRANGE=LIMITED", "", "limited", ""},
        {"C420jpeg", "", "limited", ""},  // untagged: limited, as FFmpeg and x264 read it
        {"XCOLORRANGE=LIMITED", "tv", "limited", ""},
        {"", "pc", "full", ""},
        {"XCOLORRANGE=FULL", "limited", "limited",
         "wqcsc: warning: --range limited overrides in.y4m's XCOLORRANGE=FULL: its samples were read as limited "
         "range\n"},
        {"XCOLORRANGE=LIMITED", "full", "full",
         "wqcsc: warning: --range full overrides in.y4m's XCOLORRANGE=LIMITED: its samples were read as full "
         "range\n"},
    };
    spit(at("in.i420"), kNv12Frame);
    std::string reference[2];
    for (int limited = 0; limited < 2; ++limited) {
        ASSERT_EQ(run({"-q", "-s", "4x2", "--range", limited ? "limited" : "full", "in.i420", "ref.rgba"}), 0);
        reference[limited] = slurp(at("ref.rgba"));
    }
    ASSERT_NE(reference[0], reference[1]);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " --range " + c.range);
        spit(at("in.y4m"), std::string("YUV4MPEG2 W4 H2 ") + c.tag + "\nFRAME\n" + kNv12Frame);
        std::vector<std::string> args{"in.y4m", "o.rgba"};
        if (*c.range != '\0') args.insert(args.begin(), {"--range", c.range});
        ASSERT_EQ(run(args), 0);
        EXPECT_EQ(err(), c.warning);
        EXPECT_EQ(slurp(at("o.rgba")), reference[std::string(c.read) == "limited"]);
    }
}

// How a Y4M input's 4:2:0 siting tag and --chroma decide where its chroma
// is read as sitting: each linear decode equals that of the same samples as
// raw I420 with that siting named, and --chroma against a tag says so.
TEST_F(Work, Y4mSitingTags) {
    const struct {
        const char *tag, *chroma, *read, *warning;
    } cases[] = {
        {"C420jpeg", "", "center", ""},
        {"C420mpeg2", "", "left", ""},
        {"C420paldv", "", "topleft", ""},
        {"C420", "", "center", ""},  // untagged: the format's own default
        {"", "", "center", ""},
        {"C420mpeg2", "left", "left", ""},
        {"", "left", "left", ""},
        {"C420jpeg", "left", "left",
         "wqcsc: warning: --chroma left overrides in.y4m's C420jpeg: its chroma was read as sited left\n"},
        {"C420mpeg2", "average", "center",
         "wqcsc: warning: --chroma center overrides in.y4m's C420mpeg2: its chroma was read as sited center\n"},
    };
    const std::string frame = "abcdefghijklmnopqrstuvwxyz012345ABCDEFGHIJKLMNOP";  // 8x4 I420
    spit(at("in.i420"), frame);
    std::map<std::string, std::string> reference;
    for (const char *siting : {"topleft", "center", "left"}) {
        ASSERT_EQ(run({"-q", "-s", "8x4", "--range", "limited", "--upsample", "linear", "--chroma", siting,
                       "in.i420", "ref.rgb24"}),
                  0)
            << err();
        reference[siting] = slurp(at("ref.rgb24"));
    }
    ASSERT_NE(reference["topleft"], reference["center"]);
    ASSERT_NE(reference["left"], reference["center"]);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " --chroma " + c.chroma);
        spit(at("in.y4m"), std::string("YUV4MPEG2 W8 H4 ") + c.tag + "\nFRAME\n" + frame);
        std::vector<std::string> args{"--upsample", "linear", "in.y4m", "o.rgb24"};
        if (*c.chroma != '\0') args.insert(args.begin(), {"--chroma", c.chroma});
        ASSERT_EQ(run(args), 0);
        EXPECT_EQ(err(), c.warning);
        EXPECT_EQ(slurp(at("o.rgb24")), reference[c.read]);
    }
}

// Y4M of 4:2:2, 4:4:4 and mono frames: read as their planar layouts,
// written with their C tag from raw input of that sampling, copied
// unchanged from Y4M to Y4M; and the raw layouts' frames into each other.
TEST_F(Work, Y4mOtherSamplings) {
    const std::string y = "abcdefghijklmnopqrstuvwxyz012345";  // 8x4 luma
    const struct {
        const char *raw, *tag;
        std::string frame;  // the planar frame
    } cases[] = {
        {"yuv422p", "C422 XYSCSS=422", y + "ABCDEFGHIJKLMNOP" + "QRSTUVWXYZ!#$%&("},
        {"yuv444p", "C444 XYSCSS=444", y + y + y},
        {"gray", "Cmono", y},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw);
        spit(at(std::string("in.") + c.raw), c.frame);
        ASSERT_EQ(run({"-q", "-s", "8x4", std::string("in.") + c.raw, "o.y4m"}), 0) << err();
        const std::string head = std::string("YUV4MPEG2 W8 H4 F25:1 Ip A1:1 ") + c.tag + " XCOLORRANGE=FULL\nFRAME\n";
        EXPECT_EQ(slurp(at("o.y4m")), head + c.frame);
        ASSERT_EQ(run({"-q", "o.y4m", "again.y4m"}), 0) << err();
        EXPECT_EQ(slurp(at("again.y4m")), slurp(at("o.y4m")));
        ASSERT_EQ(run({"-q", "-t", c.raw, "o.y4m", "back.raw"}), 0) << err();
        EXPECT_EQ(slurp(at("back.raw")), c.frame);
        // Y4M is limited range without a tag, raw full: their decodes equal
        // those of the raw frame with the range named.
        ASSERT_EQ(run({"-q", "--range", "limited", "-s", "8x4", std::string("in.") + c.raw, "ref.rgba"}), 0);
        ASSERT_EQ(run({"-q", "--range", "limited", "o.y4m", "o.rgba"}), 0);
        EXPECT_EQ(slurp(at("o.rgba")), slurp(at("ref.rgba")));
    }
    // Packed 4:2:2 into Y4M is C422, its samples moved unchanged.
    spit(at("in.yuv422p"), cases[0].frame);
    ASSERT_EQ(run({"-q", "-s", "8x4", "-t", "yuyv422", "in.yuv422p", "in.yuyv422"}), 0) << err();
    ASSERT_EQ(run({"-q", "-s", "8x4", "in.yuyv422", "p.y4m"}), 0) << err();
    EXPECT_EQ(slurp(at("p.y4m")), slurp(at("o.y4m")).empty() ? "" : std::string("YUV4MPEG2 W8 H4 F25:1 Ip A1:1 C422 XYSCSS=422 XCOLORRANGE=FULL\nFRAME\n") + cases[0].frame);
}

// A grey PNG is read as grey and written from grey; a colour one stays
// colour.
TEST_F(Work, GreyPng) {
    if (!wqcsc_tool::png_supported()) GTEST_SKIP() << "built without libpng";
    const std::string y = "abcdefghijklmnopqrstuvwxyz012345";  // 8x4
    spit(at("in.gray"), y);
    ASSERT_EQ(run({"-q", "-s", "8x4", "in.gray", "g.png"}), 0) << err();
    const std::string png = slurp(at("g.png"));
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 0);  // colour type: grey
    ASSERT_EQ(run({"-q", "g.png", "back.gray"}), 0) << err();
    EXPECT_EQ(slurp(at("back.gray")), y);
    // Into RGB: R = G = B = Y (full range).
    ASSERT_EQ(run({"-q", "g.png", "o.rgb24"}), 0) << err();
    std::string rgb;
    for (char v : y) rgb += std::string(3, v);
    EXPECT_EQ(slurp(at("o.rgb24")), rgb);
    ASSERT_EQ(run({"-q", "-s", "8x4", "o.rgb24", "c.png"}), 0) << err();
    EXPECT_EQ(slurp(at("c.png"))[25], 2);  // RGB
    // And into Y4M: mono.
    ASSERT_EQ(run({"-q", "g.png", "g.y4m"}), 0) << err();
    EXPECT_EQ(slurp(at("g.y4m")), "YUV4MPEG2 W8 H4 F25:1 Ip A1:1 Cmono XCOLORRANGE=FULL\nFRAME\n" + y);
}

// The tags of Y4M output and the summary line: computed chroma is tagged by
// its siting, copied samples keep a Y4M input's chroma tag and FRAME
// parameters, and every Y4M output says its range.
TEST_F(Work, Y4mOutputTags) {
    const struct {
        std::vector<std::string> args;
        const char *input;  // written to the file named by the next-to-last argument
        const char *header, *frame, *summary;
    } cases[] = {
        {{"-s", "4x2", "in.rgba", "o.y4m"}, "rgba",
         "YUV4MPEG2 W4 H2 F25:1 Ip A1:1 C420paldv XYSCSS=420PALDV XCOLORRANGE=FULL", "FRAME",
         "in.rgba (4x2 rgba) -> o.y4m (y4m, 91 bytes, BT.601 full range, top-left chroma)\n"},
        {{"-s", "4x2", "--matrix", "bt709", "--range", "tv", "--chroma", "average", "in.rgba", "o.y4m"}, "rgba",
         "YUV4MPEG2 W4 H2 F25:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED", "FRAME",
         "in.rgba (4x2 rgba) -> o.y4m (y4m, 92 bytes, BT.709 limited range, averaged chroma)\n"},
        {{"-s", "4x2", "--range", "limited", "in.nv12", "o.y4m"}, "nv12",
         "YUV4MPEG2 W4 H2 F25:1 Ip A1:1 C420paldv XYSCSS=420PALDV XCOLORRANGE=LIMITED", "FRAME",
         "in.nv12 (4x2 nv12) -> o.y4m (y4m, 94 bytes, limited range)\n"},
        {{"in.y4m", "o.y4m"}, "YUV4MPEG2 W4 H2 F30000:1001 It A0:0 C420mpeg2 XYSCSS=420MPEG2 XCOLORRANGE=LIMITED\n"
                              "FRAME Ixyz\nabcdefghijkl",
         "YUV4MPEG2 W4 H2 F30000:1001 It A0:0 C420mpeg2 XYSCSS=420MPEG2 XCOLORRANGE=LIMITED", "FRAME Ixyz",
         "in.y4m (4x2 y4m) -> o.y4m (y4m, 105 bytes, limited range)\n"},
        // Untagged 4:2:0 is C420jpeg, and is written so.
        {{"in.y4m", "o.y4m"}, "YUV4MPEG2 W4 H2\nFRAME\nabcdefghijkl",
         "YUV4MPEG2 W4 H2 F25:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED", "FRAME",
         "in.y4m (4x2 y4m) -> o.y4m (y4m, 92 bytes, limited range)\n"},
        // The siting computed with, or named for copied samples.
        {{"-s", "4x2", "--chroma", "left", "in.rgba", "o.y4m"}, "rgba",
         "YUV4MPEG2 W4 H2 F25:1 Ip A1:1 C420mpeg2 XYSCSS=420MPEG2 XCOLORRANGE=FULL", "FRAME",
         "in.rgba (4x2 rgba) -> o.y4m (y4m, 91 bytes, BT.601 full range, left-sited chroma)\n"},
        {{"-s", "4x2", "--chroma", "center", "in.rgba", "o.y4m"}, "rgba",
         "YUV4MPEG2 W4 H2 F25:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=FULL", "FRAME",
         "in.rgba (4x2 rgba) -> o.y4m (y4m, 89 bytes, BT.601 full range, averaged chroma)\n"},
        {{"-q", "--chroma", "topleft", "in.y4m", "o.y4m"}, "YUV4MPEG2 W4 H2 C420mpeg2\nFRAME\nabcdefghijkl",
         "YUV4MPEG2 W4 H2 F25:1 Ip A1:1 C420paldv XYSCSS=420PALDV XCOLORRANGE=LIMITED", "FRAME", ""},
        {{"--matrix", "bt2020", "in.y4m", "o.rgba"}, "YUV4MPEG2 W4 H2 XCOLORRANGE=FULL\nFRAME\nabcdefghijkl", nullptr,
         nullptr, "in.y4m (4x2 y4m, BT.2020 full range) -> o.rgba (rgba, 32 bytes)\n"},
    };
    for (const auto &c : cases) {
        const std::string in = c.args[c.args.size() - 2];
        SCOPED_TRACE(in + " " + c.input);
        const std::string input = std::string(c.input);
        spit(at(in), input == "rgba" ? "0123456789abcdef0123456789abcdef" : input == "nv12" ? kNv12Frame : input);
        ASSERT_EQ(run(c.args), 0) << err();
        EXPECT_EQ(out(), c.summary);
        if (c.header == nullptr) continue;
        const std::string got = slurp(at("o.y4m"));
        const std::string head = std::string(c.header) + "\n" + c.frame + "\n";
        ASSERT_EQ(got.substr(0, head.size()), head);
        EXPECT_EQ(got.size(), head.size() + 12);
        if (input != "rgba") {
            EXPECT_EQ(got.substr(head.size()), input == "nv12" ? "abcdefghikjl" : kNv12Frame);  // unchanged
        }
    }
}

// A PNG sequence read back through a pattern gives the frames it was
// written from: from file 1 (or 0) found by itself, or from --start-number.
TEST_F(Work, PngSequenceInput) {
    if (!wqcsc_tool::png_supported()) GTEST_SKIP() << "built without libpng";
    const std::string rgba = "0123456789abcdef0123456789abcdefABCDEFGHIJKLMNOPQRSTUVWXYZ012345fedcba9876543210"
                             "fedcba9876543210";
    spit(at("in.rgba"), rgba);  // three 4x2 frames
    ASSERT_EQ(run({"-q", "-s", "4x2", "in.rgba", "f-%03d.png"}), 0) << err();
    ASSERT_EQ(run({"-q", "-s", "4x2", "--start-number", "0", "in.rgba", "z-%d.png"}), 0) << err();
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"f-%03d.png", "o.rgba"}, 0, rgba, "wqcsc: 3 frames in .*\n"},
        {{"-q", "z-%d.png", "o.rgba"}, 0, rgba, ""},
        {{"-q", "--start-number", "2", "f-%03d.png", "o.rgba"}, 0, rgba.substr(32), ""},
        {{"-q", "--frames", "1:2", "f-%03d.png", "o.rgba"}, 0, rgba.substr(32, 32), ""},
        {{"-q", "-t", "rgba", "f-%03d.png", "-"}, 0, rgba, ""},
        {{"-q", "--start-number", "7", "f-%03d.png", "o.rgba"}, 1, "",
         "wqcsc: cannot read f-007.png: No such file or directory\n"},
        {{"-q", "g-%03d.png", "o.rgba"}, 1, "",
         "wqcsc: cannot read g-%03d.png: none of g-000.png to g-004.png exists \\(name the first file's number with "
         "--start-number N\\)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 2]);
        unlink(at("o.rgba").c_str());
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_TRUE(std::regex_match(err(), std::regex(c.err))) << err();
        const std::string got = c.args.back() == "-" ? out() : slurp(at("o.rgba"));
        EXPECT_EQ(got, c.out);
    }
    // A file of another size in the sequence is an error that names it.
    ASSERT_EQ(run({"-q", "-s", "2x4", "-f", "rgba", "in.rgba", "f-003.png", "--frame", "0"}), 0);
    EXPECT_EQ(run({"-q", "f-%03d.png", "o.rgba"}), 1);
    EXPECT_EQ(err(), "wqcsc: f-003.png is 2x4, not 4x2 as the first file of f-%03d.png\n");
}

// Untagged 4:2:0 input of 720 rows or more is read as BT.709, said once on
// stderr; below 720 rows, or with --matrix, nothing changes and nothing is
// said.
TEST_F(Work, HdMatrixByHeight) {
    const auto y4m = [](int w, int h) {
        const size_t bytes = size_t(w) * h * 3 / 2;
        std::string frame(bytes, '\x50');
        for (size_t i = size_t(w) * h; i < bytes; ++i) frame[i] = char(i % 2 ? 0x30 : 0xc0);
        return std::string("YUV4MPEG2 W") + std::to_string(w) + " H" + std::to_string(h) + "\nFRAME\n" + frame;
    };
    spit(at("hd.y4m"), y4m(1280, 720));
    spit(at("sd.y4m"), y4m(720, 576));
    const std::string hd_raw = y4m(1280, 720).substr(y4m(1280, 720).find("FRAME\n") + 6);
    spit(at("hd.yuv"), hd_raw);
    spit(at("twice.yuv"), hd_raw);
    // 4:2:2 and 4:4:4 input follow the same rule; grey has no chroma for a
    // matrix to act on.
    std::string yuyv(size_t(4) * 640 * 720, '\x50');
    for (size_t i = 1; i < yuyv.size(); i += 2) yuyv[i] = char(i % 4 == 1 ? 0xc0 : 0x30);
    spit(at("hd.yuyv422"), yuyv);
    spit(at("hd422.y4m"), "YUV4MPEG2 W1280 H720 C422\nFRAME\n" + std::string(size_t(1280) * 720, '\x50') +
                              std::string(size_t(640) * 720, '\x30') + std::string(size_t(640) * 720, '\xc0'));
    spit(at("hd.gray"), std::string(size_t(1280) * 720, '\x50'));
    const std::string note = "wqcsc: note: hd.y4m does not say its YCbCr matrix, so its 720-row frames were read as "
                             "BT.709, as HD video is \\(BT.601 below 720 rows\\); name another with --matrix\n";
    const struct {
        std::vector<std::string> args;
        const char *same_as;  // the options of the reference decode
        std::string err;
    } cases[] = {
        {{"hd.y4m", "o.rgba"}, "bt709", note},
        {{"-q", "hd.y4m", "o.rgba"}, "bt709", ""},
        {{"--matrix", "bt601", "hd.y4m", "o.rgba"}, "bt601", ""},
        {{"sd.y4m", "o.rgba"}, "bt601", ""},
        {{"-s", "1280x720", "hd.yuv", "o.rgba"}, "bt709", "wqcsc: note: hd.yuv does not say .*\n"},
        // Once per run, not per input.
        {{"-s", "1280x720", "-t", "rgba", "-d", "outdir", "hd.yuv", "twice.yuv"}, nullptr,
         "\\[1/2\\] .*\nwqcsc: note: hd.yuv does not say .*\n\\[2/2\\] .*\n"},
        // A copy between 4:2:0 layouts uses no matrix.
        {{"hd.y4m", "o.nv12"}, nullptr, ""},
        {{"-s", "1280x720", "hd.yuyv422", "o.rgba"}, "bt709", "wqcsc: note: hd.yuyv422 does not say .*\n"},
        {{"hd422.y4m", "o.rgba"}, "bt709", "wqcsc: note: hd422.y4m does not say .*\n"},
        {{"-s", "1280x720", "hd.gray", "o.rgba"}, "bt601", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 2] + " " + c.args[0]);
        ASSERT_EQ(run(c.args), 0) << err();
        EXPECT_TRUE(std::regex_match(err(), std::regex(c.err))) << err();
        if (c.same_as == nullptr) continue;
        const std::string in = c.args[c.args.size() - 2];
        std::vector<std::string> ref = {"-q", "--matrix", c.same_as, in, "ref.rgba"};
        if (in.find(".y4m") == std::string::npos) ref.insert(ref.begin(), {"-s", "1280x720"});
        ASSERT_EQ(run(ref), 0);
        EXPECT_EQ(slurp(at("o.rgba")), slurp(at("ref.rgba")));
    }
}

// ---------------------------------------------------------------- signals

enum class Out { file, pngs, fifo };
// Outputs as unnamed files (O_TMPFILE) or, as where the file system has
// none, named temporary files.
enum class Temp { unnamed, named };

// Whether the file system of `dir` has unnamed files.
bool has_unnamed_files(const std::string &dir) {
#ifdef O_TMPFILE
    const int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
#else
    (void)dir;
    return false;
#endif
}

struct SignalCase {
    int signal;
    Out out;
    Temp temp;
};

class Signals : public Work, public ::testing::WithParamInterface<SignalCase> {};

// A PNG file of the tool's that reads back whole, at 4x2.
bool whole_png(const std::string &path) {
    if (!wqcsc_tool::png_supported()) return false;
    try {
        wqcsc_tool::InputFile in(path);
        const wqcsc_tool::Image image = wqcsc_tool::read_png(in);
        return image.width == 4 && image.height == 2;
    } catch (const wqcsc_tool::ToolError &) {
        return false;
    }
}

// The tool blocks reading a FIFO after two frames; the signal must remove
// every temporary file, leave an existing output as it was, keep what went
// into a stream and the files of a PNG sequence already complete (each is in
// place before the next is begun), and end the run with 128 + the signal.
// SIGKILL, which no handler sees, must leave no temporary file either where
// outputs are unnamed files.
TEST_P(Signals, RemoveTemporariesAndExit) {
    const SignalCase c = GetParam();
    if (c.out == Out::pngs && !wqcsc_tool::png_supported()) GTEST_SKIP() << "built without libpng";
    if (c.temp == Temp::named) env_.push_back("WQCSC_NO_O_TMPFILE=1");
    if (c.temp == Temp::unnamed && !has_unnamed_files(dir_)) GTEST_SKIP() << "no O_TMPFILE here";
    ASSERT_EQ(mkdir(at("out").c_str(), 0777), 0);
    ASSERT_EQ(mkfifo(at("in.fifo").c_str(), 0600), 0);
    std::string output, to;
    switch (c.out) {
    case Out::file: output = "out/out.i420", to = "i420"; spit(at(output), "old"); break;
    case Out::pngs: output = "out/f-%d.png", to = "png"; break;
    case Out::fifo: output = "out/stream.fifo", to = "nv12"; ASSERT_EQ(mkfifo(at(output).c_str(), 0600), 0); break;
    }
    std::string streamed;  // read only once the reader is joined
    std::atomic<size_t> streamed_bytes{0};
    std::thread reader;
    if (c.out == Out::fifo) {
        reader = std::thread([&] {
            const int fd = open(at(output).c_str(), O_RDONLY);
            char buf[256];
            for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;) {
                streamed.append(buf, size_t(n));
                streamed_bytes += size_t(n);
            }
            if (fd >= 0) close(fd);
        });
    }
    const pid_t pid = start({"-q", "-s", "4x2", "-f", "nv12", "-t", to, "in.fifo", output});
    const int feed = open(at("in.fifo").c_str(), O_WRONLY);  // waits for the tool to open it
    ASSERT_GE(feed, 0);
    const std::string two = kNv12Frame + kNv12Frame;
    ASSERT_EQ(write(feed, two.data(), two.size()), ssize_t(two.size()));
    // Two frames through, and the tool waiting for the third.
    const bool reached = eventually([&] {
        switch (c.out) {
        case Out::file: return outputs_open_in(pid, at("out")) == 1;
        case Out::pngs: return exists(at("out/f-2.png"));
        case Out::fifo: return streamed_bytes.load() >= two.size();
        }
        return false;
    });
    ASSERT_TRUE(reached);
    ASSERT_EQ(kill(pid, c.signal), 0);
    EXPECT_EQ(status_of(pid), c.signal == SIGKILL ? 1000 + SIGKILL : 128 + c.signal);
    close(feed);
    if (reader.joinable()) reader.join();
    EXPECT_TRUE(temporaries(at("out")).empty());
    switch (c.out) {
    case Out::file: EXPECT_EQ(slurp(at(output)), "old"); break;
    case Out::pngs:
        EXPECT_TRUE(whole_png(at("out/f-1.png")) && whole_png(at("out/f-2.png")));
        EXPECT_FALSE(exists(at("out/f-3.png")));
        break;
    case Out::fifo: EXPECT_EQ(streamed, two); break;
    }
    EXPECT_EQ(err(), "");
}

std::string signal_case_name(const ::testing::TestParamInfo<SignalCase> &i) {
    const char *const outs[] = {"file", "pngs", "fifo"};
    const std::string sig = i.param.signal == SIGINT    ? "int"
                            : i.param.signal == SIGTERM ? "term"
                            : i.param.signal == SIGHUP  ? "hup"
                                                        : "kill";
    return sig + "_" + outs[int(i.param.out)] + (i.param.temp == Temp::named ? "_named" : "_unnamed");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Signals,
    ::testing::Values(SignalCase{SIGINT, Out::file, Temp::named}, SignalCase{SIGTERM, Out::file, Temp::named},
                      SignalCase{SIGHUP, Out::file, Temp::named}, SignalCase{SIGTERM, Out::file, Temp::unnamed},
                      SignalCase{SIGKILL, Out::file, Temp::unnamed}, SignalCase{SIGINT, Out::pngs, Temp::named},
                      SignalCase{SIGTERM, Out::pngs, Temp::named}, SignalCase{SIGHUP, Out::pngs, Temp::unnamed},
                      SignalCase{SIGKILL, Out::pngs, Temp::unnamed}, SignalCase{SIGINT, Out::fifo, Temp::named},
                      SignalCase{SIGTERM, Out::fifo, Temp::named}, SignalCase{SIGHUP, Out::fifo, Temp::named}),
    signal_case_name);

// A batch whose second input is a FIFO, signalled while the tool waits on
// it: the temporary file of the second output (which reuses the first's
// record in the handler's list) must go too, and the first output stays.
TEST_F(Work, SignalInSecondInputOfBatch) {
    for (const Temp temp : {Temp::named, Temp::unnamed}) {
        SCOPED_TRACE(temp == Temp::named ? "named" : "unnamed");
        if (temp == Temp::unnamed && !has_unnamed_files(dir_)) continue;
        env_ = temp == Temp::named ? std::vector<std::string>{"WQCSC_NO_O_TMPFILE=1"} : std::vector<std::string>{};
        std::filesystem::remove_all(at("out"));
        unlink(at("b.nv12").c_str());
        spit(at("a.nv12"), kNv12Frame);
        ASSERT_EQ(mkfifo(at("b.nv12").c_str(), 0600), 0);
        const pid_t pid = start({"-q", "-s", "4x2", "-t", "nv12", "-d", "out", "a.nv12", "b.nv12"});
        const int feed = open(at("b.nv12").c_str(), O_WRONLY);
        ASSERT_GE(feed, 0);
        ASSERT_EQ(write(feed, kNv12Frame.data(), 5), 5);  // part of a frame: the tool waits for the rest
        ASSERT_TRUE(eventually([&] { return outputs_open_in(pid, at("out")) == 1; }));
        if (temp == Temp::named) {
            ASSERT_EQ(temporaries(at("out")).size(), 1u);
        }
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        EXPECT_EQ(status_of(pid), 128 + SIGTERM);
        close(feed);
        EXPECT_EQ(slurp(at("out/a.nv12")), kNv12Frame);
        EXPECT_FALSE(exists(at("out/b.nv12")));
        EXPECT_TRUE(temporaries(at("out")).empty()) << temporaries(at("out"))[0];
    }
}

// A signal ignored by whoever started the tool (nohup) stays ignored: the
// run goes on to its end. The signal is pending before the input ends, so a
// tool that acted on it could not see the end first.
TEST_F(Work, IgnoredSignalStaysIgnored) {
    ASSERT_EQ(mkfifo(at("in.fifo").c_str(), 0600), 0);
    const pid_t pid = start({"-q", "-s", "4x2", "-f", "nv12", "-t", "rgba", "in.fifo", "o.rgba"}, "", SIGHUP);
    const int feed = open(at("in.fifo").c_str(), O_WRONLY);
    ASSERT_GE(feed, 0);
    ASSERT_EQ(write(feed, kNv12Frame.data(), kNv12Frame.size()), ssize_t(kNv12Frame.size()));
    ASSERT_TRUE(eventually([&] { return outputs_open_in(pid, dir_) == 1; }));
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    close(feed);
    EXPECT_EQ(status_of(pid), 0) << err();
    struct stat st;
    ASSERT_EQ(stat(at("o.rgba").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 32);
}

// --------------------------------------------------- memory of hostile input

// A PNG of the chunks given, each with its length and CRC.
std::string png_chunk(const std::string &type, const std::string &data) {
    return be32(uint32_t(data.size())) + type + data + be32(crc32(type + data));
}

std::string ihdr(uint32_t w, uint32_t h, int colour_type) {
    return png_chunk("IHDR", be32(w) + be32(h) + char(8) + char(colour_type) + std::string(3, '\0'));
}

// 69 bytes: signature, a header claiming `w`x`h` RGBA, 12 bytes of image data.
std::string png_bomb(uint32_t w, uint32_t h) {
    const std::string idat = std::string("\x78\x9c\x62\x60\x18\x05\xa3\x60\x14\x0c\x77\x00", 12);
    return "\x89PNG\r\n\x1a\n" + ihdr(w, h, 6) + png_chunk("IDAT", idat) + png_chunk("IEND", "");
}

// A header is not believed before the pixels arrive: a tiny file claiming a
// huge image is refused with a clear message and costs no memory, from a file
// (whose size bounds what it can hold) as from a pipe (read up to its IEND).
// Outside the sanitizers the tool also runs under a 1 GiB address-space limit.
// Each peak is compared with that of a run converting one tiny frame.
TEST_F(Work, PngBombsAreRefusedCheaply) {
    if (!wqcsc_tool::png_supported()) GTEST_SKIP() << "built without libpng";
    const struct {
        uint32_t w, h;
        bool pipe;
        std::vector<std::string> options;
        const char *err;
    } cases[] = {
        {100000, 100000, false, {}, "wqcsc: cannot read bomb.png: a 100000x100000 image is too large \\(more than "
                                    "268435456 pixels; raise the limit with --max-pixels N\\)\n"},
        {100000, 100000, true, {}, "wqcsc: cannot read standard input: a 100000x100000 image is too large .*\n"},
        {100000, 100000, false, {"--max-pixels", "0"},
         "wqcsc: cannot read bomb.png as PNG: its header gives 100000x100000 pixels, more than its 69 bytes can "
         "hold\n"},
        {16384, 16384, false, {}, "wqcsc: cannot read bomb.png as PNG: its header gives 16384x16384 pixels, more "
                                  "than its 69 bytes can hold\n"},
        {16384, 16384, true, {}, "wqcsc: cannot read standard input as PNG: its header gives 16384x16384 pixels, "
                                 "more than its 12 bytes can hold\n"},
    };
    if (!slow()) address_space_ = size_t(1) << 30;
    for (const auto &c : cases) {
        const std::string bomb = png_bomb(c.w, c.h);
        ASSERT_EQ(bomb.size(), 69u);
        spit(at("bomb.png"), bomb);
        std::vector<std::string> args = c.options;
        for (const char *a : {"-t", "nv12", c.pipe ? "-" : "bomb.png", "o.nv12"}) args.push_back(a);
        SCOPED_TRACE(args[args.size() - 2] + " " + std::to_string(c.w));
        EXPECT_EQ(run(args, c.pipe ? &bomb : nullptr), 1);
        EXPECT_TRUE(std::regex_match(err(), std::regex(c.err))) << err();
        const long peak = peak_kib_, base = baseline_kib();
        EXPECT_LT(peak, base + 32 * 1024);
        const std::string options = c.options.empty() ? "" : ", " + c.options[0] + " " + c.options[1];
        std::printf("[ bomb ] %ux%u from a %s%s: peak resident %ld KiB (a tiny conversion: %ld KiB)\n", c.w, c.h,
                    c.pipe ? "pipe" : "file", options.c_str(), peak, base);
        EXPECT_FALSE(exists(at("o.nv12")));
    }
}

#if WQCSC_HAVE_ZLIB
// A valid PNG of a small file and a big image (grey, all zero) costs what its
// frames need, not more: the RGBA frame, and the output frame it is
// converted into. 16384x16384 (the default limit) natively, 4096x4096 under
// the sanitizers.
TEST_F(Work, BigPngCostsItsFrames) {
    if (!wqcsc_tool::png_supported()) GTEST_SKIP() << "built without libpng";
    const uint32_t side = slow() ? 4096 : 16384;
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    std::string idat, out(size_t(1) << 20, '\0');
    const std::string row(side + 1, '\0');
    for (uint32_t y = 0; y <= side; ++y) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.data()));
        z.avail_in = y < side ? uInt(row.size()) : 0;
        do {
            z.next_out = reinterpret_cast<Bytef *>(&out[0]);
            z.avail_out = uInt(out.size());
            ASSERT_NE(deflate(&z, y < side ? Z_NO_FLUSH : Z_FINISH), Z_STREAM_ERROR);
            idat.append(out.data(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    spit(at("big.png"), "\x89PNG\r\n\x1a\n" + ihdr(side, side, 0) + png_chunk("IDAT", idat) + png_chunk("IEND", ""));
    const double pixels = double(side) * side, mib = 1024.0 * 1024.0;
    std::printf("[ big png ] %ux%u grey in %zu bytes\n", side, side, idat.size() + 57);
    const struct {
        const char *to;
        double frame_bytes;  // the grey frame read, plus the output frame
    } cases[] = {{"rgba", 4 * pixels + pixels}, {"nv12", pixels + 1.5 * pixels}};  // a grey PNG is read as grey
    for (const auto &c : cases) {
        SCOPED_TRACE(c.to);
        ASSERT_EQ(run({"-q", "-t", c.to, "big.png", "/dev/null"}), 0) << err();
        const double peak = double(peak_kib_) * 1024, base = double(baseline_kib()) * 1024;
        std::printf("[ big png ] to %s: peak resident %.0f MiB for %.0f MiB of frames (a tiny conversion: %.0f "
                    "MiB)\n",
                    c.to, peak / mib, c.frame_bytes / mib, base / mib);
        EXPECT_LT(peak, base + 1.05 * c.frame_bytes + 32 * mib);
    }
}
#endif

// A long stream into a PNG sequence: memory stays flat whatever the number
// of frames, and each file is in place with no temporary file left beside
// it. A million 1x1 frames natively (100,000 under the sanitizers), against
// 20,000.
TEST_F(Work, LongSequenceMemoryIsFlat) {
    if (!wqcsc_tool::png_supported()) GTEST_SKIP() << "built without libpng";
    long peak[2] = {0, 0};
    // Under the sanitizers the allocator keeps freed blocks a while (up to
    // its quarantine's 256 MiB), so memory there is flat only past that.
    const uint64_t counts[2] = {20000, slow() ? 100000u : 1000000u};
    for (int i = 0; i < 2; ++i) {
        const uint64_t frames = counts[i];
        {
            // Freed before the tool is forked: a child's peak counts the
            // pages it shares with this process until its exec.
            std::string stream = "YUV4MPEG2 W1 H1 F25:1 Ip\n";
            stream.reserve(stream.size() + 9 * frames);
            for (uint64_t k = 0; k < frames; ++k) stream += "FRAME\n" + std::string(1, char(k)) + "\x80\x80";
            spit(at("long.y4m"), stream);
        }
        std::filesystem::remove_all(at("seq"));
        ASSERT_EQ(mkdir(at("seq").c_str(), 0777), 0);
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(run({"-q", "long.y4m", "seq/f-%06d.png"}), 0) << err();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        peak[i] = peak_kib_;
        std::printf("[ sequence ] %llu frames of 1x1: %.1f s, peak resident %ld KiB\n", (unsigned long long)frames,
                    seconds, peak_kib_);
        size_t files = 0;
        DIR *d = opendir(at("seq").c_str());
        ASSERT_NE(d, nullptr);
        while (dirent *e = readdir(d)) files += e->d_name[0] != '.';
        closedir(d);
        EXPECT_EQ(files, frames);
        EXPECT_TRUE(temporaries(at("seq")).empty());
        char last[32];
        std::snprintf(last, sizeof last, "seq/f-%06llu.png", (unsigned long long)frames);
        for (const std::string &f : {std::string("seq/f-000001.png"), std::string(last)}) {
            wqcsc_tool::InputFile in(at(f));
            EXPECT_EQ(wqcsc_tool::read_png(in).width, 1) << f;
        }
    }
    std::filesystem::remove_all(at("seq"));
    EXPECT_LT(peak[1], peak[0] + (slow() ? peak[0] / 8 : 2048)) << "memory grows with the frame count";
}

}  // namespace

int main(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // the measured figures, as they come
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WQCSC PHOTO.PNG\n", argv[0]);
        return 2;
    }
    tool = argv[1];
    photo_path = argv[2];
    return RUN_ALL_TESTS();
}
