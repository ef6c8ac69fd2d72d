// What the terminal's signal handlers do: the reset sequence is found
// whole by a signal whenever it comes, even while a new one is made, and a
// signal that ends the program leaves nothing of a print job in the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "console/posix/printer.h"
#include "console/posix/terminal_signals.h"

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

}  // namespace
