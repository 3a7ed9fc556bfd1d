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
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "png_io.h"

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
    static int status_of(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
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
    std::string err() const { return slurp(at("stderr.txt")); }
    std::string out() const { return slurp(at("stdout.txt")); }

    std::string dir_;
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
    {"bad_chroma", {"--chroma", "center", "-s", "4x2", "-f", "nv12", "nv12", "o.y4m"}, nullptr, 2,
     "wqcsc: bad chroma 'center': expected topleft or average\n", {{"o.y4m", -1}}, true},
    {"matrix_without_value", {"-f", "y4m", "y4m", "o.rgba", "--matrix"}, nullptr, 2,
     "wqcsc: option --matrix needs a value \\(see wqcsc --help\\)\n", {{"o.rgba", -1}}, true},
    {"chroma_ignored", {"--chroma", "average", "-f", "y4m", "y4m", "o.rgba"}, nullptr, 0,
     "wqcsc: warning: --chroma was ignored: only RGB to YCbCr conversions compute chroma \\(y4m to rgba\\)\n",
     {{"o.rgba", 32}}, false},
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
        {{"in.y4m", "o.y4m"}, "YUV4MPEG2 W4 H2\nFRAME\nabcdefghijkl",
         "YUV4MPEG2 W4 H2 F25:1 Ip A1:1 XCOLORRANGE=LIMITED", "FRAME",
         "in.y4m (4x2 y4m) -> o.y4m (y4m, 68 bytes, limited range)\n"},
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

// ---------------------------------------------------------------- signals

enum class Out { file, pngs, fifo };

struct SignalCase {
    int signal;
    Out out;
};

class Signals : public Work, public ::testing::WithParamInterface<SignalCase> {};

// The tool blocks reading a FIFO after two frames; the signal must remove
// every temporary file, leave an existing output as it was, keep what went
// into a stream, and end the run with 128 + the signal.
TEST_P(Signals, RemoveTemporariesAndExit) {
    const SignalCase c = GetParam();
    if (c.out == Out::pngs && !wqcsc_tool::png_supported()) GTEST_SKIP() << "built without libpng";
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
        case Out::file: return !temporaries(at("out")).empty();
        case Out::pngs: return temporaries(at("out")).size() == 2;
        case Out::fifo: return streamed_bytes.load() >= two.size();
        }
        return false;
    });
    ASSERT_TRUE(reached);
    ASSERT_EQ(kill(pid, c.signal), 0);
    EXPECT_EQ(status_of(pid), 128 + c.signal);
    close(feed);
    if (reader.joinable()) reader.join();
    EXPECT_TRUE(temporaries(at("out")).empty());
    switch (c.out) {
    case Out::file: EXPECT_EQ(slurp(at(output)), "old"); break;
    case Out::pngs: EXPECT_FALSE(exists(at("out/f-1.png")) || exists(at("out/f-2.png"))); break;
    case Out::fifo: EXPECT_EQ(streamed, two); break;
    }
    EXPECT_EQ(err(), "");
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
    ASSERT_TRUE(eventually([&] { return !temporaries(dir_).empty(); }));
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    close(feed);
    EXPECT_EQ(status_of(pid), 0) << err();
    struct stat st;
    ASSERT_EQ(stat(at("o.rgba").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 32);
}

INSTANTIATE_TEST_SUITE_P(Cases, Signals,
                         ::testing::Values(SignalCase{SIGINT, Out::file}, SignalCase{SIGTERM, Out::file},
                                           SignalCase{SIGHUP, Out::file}, SignalCase{SIGINT, Out::pngs},
                                           SignalCase{SIGTERM, Out::pngs}, SignalCase{SIGHUP, Out::pngs},
                                           SignalCase{SIGINT, Out::fifo}, SignalCase{SIGTERM, Out::fifo},
                                           SignalCase{SIGHUP, Out::fifo}));

}  // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WQCSC PHOTO.PNG\n", argv[0]);
        return 2;
    }
    tool = argv[1];
    photo_path = argv[2];
    return RUN_ALL_TESTS();
}
