// The printer on this host: one job per print handed whole to a spooler on
// the PATH (fake ones here, shell scripts), the file when there is none, and
// each way a job can fail told in words.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <stdlib.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "console/linux/printer.h"

namespace {

// Root may write any file: while it lives, this thread gives that power up.
class WithoutFileOverride {
public:
    WithoutFileOverride() {
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct less[2] = {saved_[0], saved_[1]};
        less[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        syscall(SYS_capset, &header_, less);
    }
    ~WithoutFileOverride() { syscall(SYS_capset, &header_, saved_); }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

// A terminal of the test's own: what reaches it through a path shows on
// its other side.
struct TestTerminal {
    TestTerminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) path = ptsname(master);
        side = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    }
    ~TestTerminal() {
        ::close(side);
        ::close(master);
    }
    std::string received() const {
        char buf[256];
        const ssize_t n = ::read(master, buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
    }
    int master = -1, side = -1;
    std::string path;
};

class PrinterTest : public testing::Test {
protected:
    void SetUp() override {
        // As on the terminal platform: a spooler that goes away gives a
        // failed write, not the end of the program.
        ::signal(SIGPIPE, SIG_IGN);
        char tmpl[] = "/tmp/printer-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::filesystem::create_directory(dir_ + "/bin");
        std::filesystem::create_directory(dir_ + "/cwd");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A spooler named `name` in bin/ running this shell script.
    void spooler(const std::string& name, const std::string& script) const {
        const std::string path = dir_ + "/bin/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
        ::chmod(path.c_str(), 0755);
    }
    std::string read(const std::string& rel) const {
        std::ifstream in(dir_ + "/" + rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string bin() const { return dir_ + "/bin"; }
    std::string cwd() const { return dir_ + "/cwd"; }

    std::string dir_;
};

TEST_F(PrinterTest, EachJobReachesTheSpoolerWholeWhenItEnds) {
    spooler("lpr", "echo chatter; echo complaint >&2; cat >> " + dir_ + "/spooled");
    spooler("lp", "cat > " + dir_ + "/wrong");
    con::HostPrinter p(cwd());
    ASSERT_TRUE(p.open("/nonexistent:" + bin()));
    EXPECT_EQ(p.spooler(), "lpr");   // lpr before lp
    // A job of more than one chunk of bytes.
    std::string big;
    for (int i = 0; i < 5000; ++i) big += "line " + std::to_string(i) + " of a long job\r\n";
    EXPECT_TRUE(p.write("one\r\n"));
    EXPECT_TRUE(p.write(big));
    EXPECT_EQ(p.end_job(), "");
    EXPECT_EQ(read("spooled"), "one\r\n" + big);   // there as soon as the job ends
    EXPECT_TRUE(p.write("two\r\n"));
    EXPECT_EQ(p.end_job(), "");
    EXPECT_EQ(read("spooled"), "one\r\n" + big + "two\r\n");
    EXPECT_EQ(p.end_job(), "");   // no job: nothing happens
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/wrong"));
    EXPECT_FALSE(std::filesystem::exists(cwd() + "/PRINTER.TXT"));
}

TEST_F(PrinterTest, WithoutASpoolerJobsAreAppendedToTheFile) {
    con::HostPrinter p(cwd());
    ASSERT_TRUE(p.open(bin()));
    EXPECT_EQ(p.spooler(), "");
    EXPECT_TRUE(p.write("a\r\n"));
    EXPECT_EQ(p.end_job(), "");
    EXPECT_EQ(read("cwd/PRINTER.TXT"), "a\r\n");
    EXPECT_TRUE(p.write("b\r\n"));
    EXPECT_EQ(p.end_job(), "");
    EXPECT_EQ(read("cwd/PRINTER.TXT"), "a\r\nb\r\n");
}

// The job's code page 437 bytes reach the spooler and the file as UTF-8,
// the glyphs the screen shows; the lines' CR LF stay.
TEST_F(PrinterTest, JobsReachTheHostAsUtf8) {
    const std::string pc = "caf\x82 \xc9\xcd\xbb \xab\x01\x7f \xff.\r\n";
    const std::string host = "café ╔═╗ ½☺⌂ \xc2\xa0.\r\n";   // 255 is the no-break space
    spooler("lpr", "cat > " + dir_ + "/spooled");
    con::HostPrinter spooled(cwd());
    ASSERT_TRUE(spooled.open(bin()));
    EXPECT_TRUE(spooled.write(pc));
    EXPECT_EQ(spooled.end_job(), "");
    EXPECT_EQ(read("spooled"), host);

    con::HostPrinter file(cwd());
    ASSERT_TRUE(file.open(dir_ + "/nothing"));
    EXPECT_TRUE(file.write(pc));
    EXPECT_EQ(file.end_job(), "");
    EXPECT_EQ(read("cwd/PRINTER.TXT"), host);
}

// Only a regular file is written: nothing goes through a link, a pipe or
// a device, and none of them can hold the program up.
TEST_F(PrinterTest, OnlyARegularPrinterFileIsWritten) {
    const std::string file = cwd() + "/PRINTER.TXT";
    const std::string kLink = "PRINTER.TXT is a link, not a file", kOther = "PRINTER.TXT is not a regular file";
    TestTerminal tty;
    ASSERT_FALSE(tty.path.empty());
    std::ofstream(dir_ + "/target") << "keep\n";
    int reader = -1;
    struct Case {
        const char* what;
        std::function<bool()> make;   // false: cannot be made here
        std::string why;
    };
    const std::vector<Case> cases = {
        {"a link to a file", [&] { return ::symlink((dir_ + "/target").c_str(), file.c_str()) == 0; }, kLink},
        {"a link to a terminal", [&] { return ::symlink(tty.path.c_str(), file.c_str()) == 0; }, kLink},
        {"a named pipe with no reader", [&] { return ::mkfifo(file.c_str(), 0644) == 0; }, kOther},
        {"a named pipe with a reader",
         [&] {
             if (::mkfifo(file.c_str(), 0644) != 0) return false;
             reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
             return reader >= 0;
         },
         kOther},
        {"a folder", [&] { return ::mkdir(file.c_str(), 0755) == 0; }, kOther},
        {"a device", [&] { return ::mknod(file.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, kOther},
        {"an unwritable file",
         [&] {
             std::ofstream(file) << "old\n";
             return ::chmod(file.c_str(), 0444) == 0;
         },
         "PRINTER.TXT: Permission denied"},
        {"a missing file", [] { return true; }, ""},
        {"a regular file", [&] { return bool(std::ofstream(file) << "old\n"); }, ""},
    };
    ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(file);
        if (!c.make()) {
            std::cout << "skipped: " << c.what << " cannot be made here\n";
            continue;
        }
        struct stat before {};
        ::lstat(file.c_str(), &before);
        con::HostPrinter p(cwd());
        ASSERT_TRUE(p.open(bin()));
        std::string why;
        {
            WithoutFileOverride as_a_user;
            p.write("job\r\n");
            why = p.end_job();
        }
        EXPECT_EQ(why, c.why);
        struct stat st {};
        ASSERT_EQ(::lstat(file.c_str(), &st), 0);
        if (c.why.empty()) {
            EXPECT_EQ(read("cwd/PRINTER.TXT"), std::string(S_ISREG(before.st_mode) ? "old\n" : "") + "job\r\n");
            EXPECT_EQ(st.st_mode & 0777, 0644u);
        } else {
            EXPECT_EQ(st.st_mode, before.st_mode);
            if (S_ISREG(st.st_mode)) {
                EXPECT_EQ(read("cwd/PRINTER.TXT"), "old\n");
            }
        }
        EXPECT_EQ(read("target"), "keep\n");
        EXPECT_EQ(tty.received(), "");
        if (reader >= 0) {
            char b;
            EXPECT_LE(::read(reader, &b, 1), 0);
            ::close(reader);
            reader = -1;
        }
    }
}

// A user namespace in which this process is root, as the user it was: it
// may mount a file system of its own there.
bool own_user_namespace() {
    const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    return true;
}

// A job that cannot be written whole, on a full disc or at the file-size
// limit, is told as not printed and leaves PRINTER.TXT as it was before it.
TEST_F(PrinterTest, AFailedJobLeavesNothingInTheFile) {
    std::string big;
    for (int i = 0; i < 4000; ++i) big += "line " + std::to_string(i) + " of a job too big\r\n";
    const std::string file = cwd() + "/PRINTER.TXT";
    // prints(): the reason the job failed with, after an earlier job.
    auto prints = [&](const std::string& folder) {
        con::HostPrinter p(folder);
        EXPECT_TRUE(p.open(bin()));
        p.write("kept\r\n");
        EXPECT_EQ(p.end_job(), "");
        p.write(big);
        return p.end_job();
    };
    {
        // As on the terminal platform: the limit fails the write instead
        // of ending the program.
        SCOPED_TRACE("a file-size limit");
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 8192;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::string why = prints(cwd());
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, SIG_DFL);
        EXPECT_EQ(why, "PRINTER.TXT: File too large");
        EXPECT_EQ(read("cwd/PRINTER.TXT").size(), 6u) << "part of the job stayed";
    }
    // A full disc: a small file system of a child's own (where the system
    // lets a process mount one).
    const std::string disc = dir_ + "/disc";
    std::filesystem::create_directory(disc);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 && !own_user_namespace()) _exit(77);
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", disc.c_str(), "tmpfs", 0, "size=16k") != 0)
            _exit(77);
        const std::string why = prints(disc);
        std::ifstream in(disc + "/PRINTER.TXT", std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        _exit(why == "PRINTER.TXT: No space left on device" && kept == "kept\r\n" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no file system of its own can be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a full disc left part of the job or was not told";
}

// PRINTER.TXT is open to other programs while a job is written: a job that
// fails cuts itself back out only while the file holds just what it wrote,
// never what another program wrote meanwhile.
TEST_F(PrinterTest, AFailedJobNeverCutsWhatOthersWrote) {
    const std::string file = cwd() + "/PRINTER.TXT";
    const std::string chunk(64 * 1024, 'j');   // handed on at once
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        std::function<void(const std::string&)> check;
    };
    const std::vector<Case> cases = {
        {"another program appends",
         [&] { std::ofstream(file, std::ios::app) << "other\n"; },
         [&](const std::string& kept) { EXPECT_EQ(kept, "kept\r\n" + chunk + "other\n"); }},
        {"another program writes it anew, shorter",
         [&] { std::ofstream(file, std::ios::trunc) << "replaced\r\n"; },
         [&](const std::string& kept) { EXPECT_EQ(kept, "replaced\r\n"); }},
    };
    ::signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::trunc) << "kept\r\n";
        con::HostPrinter p(cwd());
        ASSERT_TRUE(p.open(bin()));
        ASSERT_TRUE(p.write(chunk));
        c.meanwhile();
        // Not one byte more fits: the job's next chunk fails whole.
        rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit none = saved;
        none.rlim_cur = std::filesystem::file_size(file);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
        EXPECT_FALSE(p.write(chunk));
        const std::string why = p.end_job();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(why, "PRINTER.TXT: File too large");
        c.check(read("cwd/PRINTER.TXT"));
    }
    ::signal(SIGXFSZ, SIG_DFL);
}

TEST_F(PrinterTest, ASpoolerThatFailsIsToldInItsOwnWords) {
    struct Case {
        std::string script;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"cat >/dev/null; echo 'lpr: Error - no default destination available.' >&2; exit 1",
         "lpr: Error - no default destination available."},
        {"cat >/dev/null; printf '\\n  no printer here  \\r\\nsecond line\\n'; exit 2", "lpr: no printer here"},
        {"cat >/dev/null; exit 3", "lpr ended with status 3"},
        {"cat >/dev/null; kill -9 $$", "lpr was ended by signal 9"},
        // It goes before taking the whole job, without an error of its own.
        {"head -c 10 >/dev/null; exit 0", "lpr ended before taking the whole job"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        spooler("lpr", c.script);
        con::HostPrinter p(cwd());
        ASSERT_TRUE(p.open(bin()));
        std::string job(300000, 'x');
        p.write(job);
        EXPECT_EQ(p.end_job(), c.why);
        EXPECT_FALSE(std::filesystem::exists(cwd() + "/PRINTER.TXT"));
    }
}

TEST_F(PrinterTest, ASpoolerThatCannotStartOrIsStuckNeverHangsTheJob) {
    // Found on the PATH, but it cannot be run.
    spooler("lpr", "");
    const std::string path = bin() + "/lpr";
    std::ofstream(path) << "\x7f" "ELF not really";
    ::chmod(path.c_str(), 0755);
    con::HostPrinter p(cwd());
    ASSERT_TRUE(p.open(bin()));
    EXPECT_FALSE(p.write("a\r\n"));
    EXPECT_EQ(p.end_job(), "lpr cannot be started: Exec format error");

    // One that never reads its input.
    spooler("lpr", "exec sleep 30");
    con::HostPrinter stuck(cwd());
    ASSERT_TRUE(stuck.open(bin()));
    const auto t0 = std::chrono::steady_clock::now();
    stuck.write(std::string(1 << 20, 'x'));
    EXPECT_EQ(stuck.end_job(), "lpr stopped taking the job");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}

// A spooler given up is ended with its whole process group and reaped, so
// that a job told as not printed never prints later: neither the spooler
// that sleeps past the bound nor a child of it, even one deaf to SIGTERM.
TEST_F(PrinterTest, ASpoolerGivenUpNeverPrintsLater) {
    const con::SpoolerLimits quick{300, 300, 200};
    struct Case {
        const char* what;
        std::string script;   // $D: the case's folder; the job printed there late
        std::string job;
        std::string why;
    };
    const std::string late = "sleep 1; cp \"$D/got\" \"$D/printed\"";
    const std::vector<Case> cases = {
        {"slow", "cat > \"$D/got\"; " + late, "job\r\n", "lpr did not finish within 1 second"},
        {"deaf to SIGTERM", "trap '' TERM; cat > \"$D/got\"; " + late, "job\r\n",
         "lpr did not finish within 1 second"},
        {"a child prints", "(trap '' TERM; " + late + ") & cat > \"$D/got\"; wait", "job\r\n",
         "lpr did not finish within 1 second"},
        {"stuck, with a child", "(trap '' TERM; touch \"$D/got\"; " + late + ") & exec sleep 30",
         std::string(1 << 20, 'x'), "lpr stopped taking the job"},
    };
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string d = dir_ + "/case" + std::to_string(i);
        std::filesystem::create_directory(d);
        folders.push_back(d);
        spooler("lpr", "D=" + d + "; echo $$ > \"$D/pid\"; " + c.script);
        con::HostPrinter p(cwd(), quick);
        ASSERT_TRUE(p.open(bin()));
        p.write(c.job);
        EXPECT_EQ(p.end_job(), c.why);
        // Reaped: not even a zombie of it is left.
        const pid_t pid = std::stoi(read("case" + std::to_string(i) + "/pid"));
        EXPECT_EQ(::kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
    // Past the moment each would have printed.
    ::usleep(1'300'000);
    for (const std::string& d : folders) EXPECT_FALSE(std::filesystem::exists(d + "/printed")) << d;
}

}  // namespace
