// The printer on this host: one job per print handed whole to a spooler on
// the PATH (fake ones here, shell scripts), the file when there is none, and
// each way a job can fail told in words.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/host/printer.h"

namespace {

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

TEST_F(PrinterTest, AFileThatCannotBeWrittenIsTold) {
    std::filesystem::create_directory(cwd() + "/PRINTER.TXT");
    con::HostPrinter p(cwd());
    ASSERT_TRUE(p.open(bin()));
    p.write("a\r\n");
    EXPECT_EQ(p.end_job(), "PRINTER.TXT cannot be written: Is a directory");
    // The next job tries again.
    std::filesystem::remove(cwd() + "/PRINTER.TXT");
    p.write("b\r\n");
    EXPECT_EQ(p.end_job(), "");
    EXPECT_EQ(read("cwd/PRINTER.TXT"), "b\r\n");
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

}  // namespace
