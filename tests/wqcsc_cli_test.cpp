// The wqcsc tool as a user meets it, run as a process: signals, outputs
// through links and with modes, standard input told by its first bytes,
// warnings and exit statuses. The tool's path is the first argument.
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
    pid_t start(const std::vector<std::string> &args, const std::string &in = "") const {
        const pid_t pid = fork();
        if (pid == 0) {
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
