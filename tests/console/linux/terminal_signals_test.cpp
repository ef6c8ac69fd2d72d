// What the terminal's signal handlers do: the reset sequence is found
// whole by a signal whenever it comes, even while a new one is made; a
// signal that ends the program leaves nothing of a print job in the file;
// each signal ends the program as the manual says, and a failed write of
// its own does not; a stop waits until what is being written is written.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "console/linux/printer.h"
#include "console/linux/terminal_signals.h"
#include "console/linux/terminal_writer.h"

namespace {

volatile sig_atomic_t g_looks = 0;     // signals that looked
volatile sig_atomic_t g_partial = 0;   // of them, those that found a part

// Whole: nothing yet, or one of the two sequences the test publishes.
void look_at_reset(int) {
    const std::string_view r = con::published_reset();
    const char c = r.empty() ? 'a' : r[0];
    bool whole = r.empty() || (c == 'a' && r.size() == 200) || (c == 'b' && r.size() == 100);
    for (char b : r) whole = whole && b == c;
    if (!whole) g_partial = g_partial + 1;
    g_looks = g_looks + 1;
}

TEST(TerminalSignals, AHandlerFindsTheResetSequenceWhole) {
    std::string sequences[2];
    con::add_reset(sequences[0], std::string(200, 'a'));
    con::add_reset(sequences[0], std::string(100, 'x'));   // does not fit: left out
    con::add_reset(sequences[1], std::string(100, 'b'));
    ASSERT_EQ(sequences[0], std::string(200, 'a'));

    struct sigaction sa {}, saved {};
    sa.sa_handler = look_at_reset;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, &saved);
    itimerval often{{0, 20}, {0, 20}}, off{};
    setitimer(ITIMER_REAL, &often, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (long i = 0; g_looks < 2000 && std::chrono::steady_clock::now() < until; ++i) {
        con::publish_reset(sequences[i % 2]);
        if (i % 7 == 0) con::withdraw_reset();
    }
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &saved, nullptr);
    con::withdraw_reset();
    EXPECT_GE(g_looks, 2000) << "too few signals came to tell";
    EXPECT_EQ(g_partial, 0) << "a handler found part of a reset sequence";
    EXPECT_EQ(con::published_reset(), "");
}

// A signal that ends the program in the middle of a PRINTER.TXT job cuts
// the job back out, unless another program wrote the file meanwhile.
TEST(TerminalSignals, AnEndInTheMiddleOfAPrintJobLeavesNothingOfIt) {
    char tmpl[] = "/tmp/signals-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl, file = dir + "/PRINTER.TXT";
    const std::string chunk(64 * 1024, 'j');   // handed on at once
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"alone", [] {}, "earlier job\r\n"},
        {"another program appends", [&] { std::ofstream(file, std::ios::app) << "other\n"; },
         "earlier job\r\n" + chunk + "other\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::trunc) << "earlier job\r\n";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            con::install_signal_handlers();
            con::HostPrinter p(dir);
            if (!p.open(dir + "/nobin") || !p.write(chunk)) _exit(1);
            c.meanwhile();
            ::raise(SIGTERM);
            _exit(2);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
        std::ifstream in(file, std::ios::binary);
        std::stringstream got;
        got << in.rdbuf();
        EXPECT_EQ(got.str(), c.kept);
    }
    std::filesystem::remove_all(dir);
}

// How each signal sent from outside ends the program (an exit status, or
// the signal's own end for those that dump core), and a SIGPIPE or SIGXFSZ
// that the kernel sends for a write of the program's own, which fails
// instead.
TEST(TerminalSignals, EachSignalEndsTheProgramAsDocumented) {
    struct Case {
        const char* what;
        int sig;        // sent by the test; 0: none
        bool own_write; // the child writes to a pipe with no reader
        int exit_code;  // -1: ended by the signal itself
    };
    const std::vector<Case> cases = {
        {"SIGPIPE from outside", SIGPIPE, false, 128 + SIGPIPE},
        {"SIGQUIT", SIGQUIT, false, -1},
        {"SIGXFSZ from outside", SIGXFSZ, false, -1},
        {"SIGTERM", SIGTERM, false, 128 + SIGTERM},
        {"a write to a pipe with no reader", 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit no_core {0, 0};
            ::setrlimit(RLIMIT_CORE, &no_core);
            con::install_signal_handlers();
            ::alarm(10);   // a signal that does not end it: 128 + SIGALRM
            if (c.own_write) {
                int p[2];
                if (::pipe(p) != 0) _exit(3);
                ::close(p[0]);
                const bool failed = ::write(p[1], "x", 1) < 0 && errno == EPIPE;
                _exit(failed ? 0 : 4);
            }
            if (::write(ready[1], "r", 1) != 1) _exit(3);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char r;
        if (!c.own_write) {
            ASSERT_EQ(::read(ready[0], &r, 1), 1);
            ::kill(child, c.sig);
        }
        ::close(ready[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (c.exit_code < 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exit_code) << status;
        }
    }
}

// A stop that comes while a frame is being written (the terminal not
// reading, so the write waits) is handled once the whole frame is out: the
// reset it writes (the terminal handed back) comes after the frame, never
// inside it, so nothing of the frame reaches the shell's screen.  With no
// job control on the pseudo-terminal the system drops the stop itself.
TEST(TerminalSignals, AStopWaitsUntilTheFrameIsWritten) {
    const std::string frame(512 * 1024, 'x');
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        termios raw {};
        ::tcgetattr(STDOUT_FILENO, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(STDOUT_FILENO, TCSANOW, &raw);
        con::install_signal_handlers();
        std::string reset;
        con::add_reset(reset, "<RESET>");
        con::publish_reset(reset);
        con::write_all(frame);
        con::write_all("<END>");
        _exit(0);
    }
    std::string got;
    char buf[4096];
    auto read_some = [&](int ms) {
        pollfd p {master, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return false;
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) return false;
        got.append(buf, static_cast<std::size_t>(n));
        return true;
    };
    // The frame has begun; the terminal then stops reading, so that the
    // write waits, and the stop comes.
    ASSERT_TRUE(read_some(5000));
    ::usleep(200 * 1000);
    ::kill(child, SIGTSTP);
    ::usleep(100 * 1000);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.find("<END>") == std::string::npos && std::chrono::steady_clock::now() < until) read_some(1000);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(master);
    const std::size_t reset = got.find("<RESET>");
    ASSERT_NE(reset, std::string::npos) << "the stop did not come";
    EXPECT_EQ(reset, frame.size()) << "the stop was handled inside the frame";
    EXPECT_TRUE(got.compare(0, reset, frame) == 0) << "the frame did not come whole";
}

}  // namespace
