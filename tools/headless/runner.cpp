/*
 * Runs one linked program, or a list of music strings, on the virtual platform and writes what it
 * produced to the files asked for. The command line is parsed into one options record, which
 * supplies both the input of the virtual run and the names of the outputs. The run finishes before
 * any output is written, so screens, sound, printer text and pictures all come from one result. A
 * bad command line, an error of the run or a failed write ends with status 2; otherwise the
 * program's own exit code is returned.
 */
#include "tools/headless/runner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "console/console.h"
#include "console/virtual/virtual_platform.h"
#include "console/sound.h"
#include "console/sound/host.h"
#include "tools/headless/svg.h"

namespace headless {
namespace {

// An empty output name means that this output was not asked for. After a successful parse exactly
// one of program and music is filled.
struct Options {
    std::string program;
    con::VirtualOptions run;
    std::string screen_file, attrs_file, sound_file, wav_file, printer_file, svg_file;
    std::vector<std::string> music;
};

const char* kUsage =
    "usage: headless PROGRAM [--dir DIR | --book PATH] [--stdin FILE] [--keys SCRIPT | --keys-file FILE]\n"
    "                [--screen FILE]"
    " [--attrs FILE] [--sound FILE] [--wav FILE] [--printer FILE] [--svg FILE]\n"
    "                [--settle MS]\n"
    "       headless --play-music STR [--play-music STR ...] [--sound FILE] [--wav FILE]\n";

int usage_error(const std::string& message) {
    std::cerr << "headless: " << message << "\n" << kUsage;
    return 2;
}

// Leaves *out untouched when the file cannot be opened. An empty file counts as read and gives an
// empty string.
bool read_file(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// Writes to a file, or to standard output for "-".
bool write_output(const std::string& path, const std::string& text) {
    // An output that was not asked for counts as written, so callers can chain all of them without
    // checks.
    if (path.empty()) return true;
    if (path == "-") {
        std::cout << text << std::flush;
        return true;
    }
    // Binary mode keeps the line ends exactly as they are in the text, on Windows too.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// Parses the command line; returns 0 or the exit status of a bad one.
int parse(int argc, const char* const* argv, const ProgramTable& programs, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value, whatever it looks like, and moves i past
        // it. When there is none it returns false, and the check at the end of the loop reports
        // the option by name.
        auto value = [&](std::string* into) {
            if (i + 1 >= argc) return false;
            *into = argv[++i];
            return true;
        };
        std::string v;
        bool ok = true;
        if (a == "--dir") ok = value(&o->run.dir);
        else if (a == "--book") {
            // A folder is the program's folder; a file, a book of the folder it is in.
            ok = value(&v);
            if (ok && !std::filesystem::is_directory(v)) {
                const std::filesystem::path path(v);
                // "books/a.txt" gives the folder "books" and the book file "a.txt"; a bare "a.txt"
                // has no parent path, so the folder is ".".
                o->run.dir = path.has_parent_path() ? path.parent_path().string() : ".";
                o->run.book_file = path.filename().string();
            } else if (ok) {
                o->run.dir = v;
            }
        } else if (a == "--stdin") {
            ok = value(&v);
            auto text = std::make_shared<std::string>();
            if (ok && !read_file(v, text.get())) return usage_error("cannot read " + v);
            o->run.stdin_text = std::move(text);
        } else if (a == "--keys") ok = value(&o->run.keys);
        else if (a == "--keys-file") {
            ok = value(&v);
            if (ok && !read_file(v, &o->run.keys)) return usage_error("cannot read key file: " + v);
        } else if (a == "--screen") ok = value(&o->screen_file);
        else if (a == "--attrs") ok = value(&o->attrs_file);
        else if (a == "--sound") ok = value(&o->sound_file);
        else if (a == "--wav") ok = value(&o->wav_file);
        else if (a == "--printer") ok = value(&o->printer_file);
        else if (a == "--svg") ok = value(&o->svg_file);
        else if (a == "--settle") {
            ok = value(&v);
            if (ok) {
                char* end = nullptr;
                long ms = std::strtol(v.c_str(), &end, 10);
                // An empty value would pass as 0, hence its own test, and *end catches trailing
                // characters as in "5x". A number too large for long is clamped by strtol and then
                // fails the upper limit.
                if (v.empty() || *end || ms < 0 || ms > 100'000'000) return usage_error("bad --settle value: " + v);
                o->run.settle = con::ms_to_units(static_cast<std::uint64_t>(ms));
            }
        } else if (a == "--play-music") {
            ok = value(&v);
            o->music.push_back(v);
        } else if (a.rfind("--", 0) == 0) {
            return usage_error("unknown option: " + a);
        } else if (o->program.empty()) {
            // Checking the name here is what lets run() look it up with at() without an exception.
            if (!programs.count(a)) return usage_error("unknown program: " + a);
            o->program = a;
        } else {
            return usage_error("unexpected argument: " + a);
        }
        if (!ok) return usage_error("option needs a value: " + a);
    }
    // Equal means both empty or both given, and each is an error: a run has either a program or
    // music.
    if (o->program.empty() == o->music.empty())
        return usage_error(o->music.empty() ? "no program named" : "--play-music runs without a program");
    return 0;
}

std::string shots_text(const con::VirtualResult& r, bool attrs) {
    std::string out;
    for (std::size_t n = 0; n < r.shots.size(); ++n) {
        const auto& s = r.shots[n];
        // Shots are numbered from 1, and the time is cut down to whole milliseconds.
        out += "=== shot " + std::to_string(n + 1) + " at " + std::to_string(s.at / con::kUnitsPerMs) + " ms\n";
        out += attrs ? s.attrs_text() : s.screen_text();
    }
    return out;
}

// The last snapshot as a picture; with "%d" in the name, every snapshot,
// numbered from 1 as in the screen file.
bool write_svg(const std::string& path, const con::VirtualResult& r) {
    if (path.empty()) return true;
    std::size_t mark = path.find("%d");
    if (mark == std::string::npos) return write_output(path, snapshot_svg(r.last()));
    bool ok = true;
    for (std::size_t n = 0; n < r.shots.size(); ++n) {
        std::string numbered = path;
        // Only the first "%d" is replaced: "out%d.svg" becomes out1.svg, out2.svg and so on.
        numbered.replace(mark, 2, std::to_string(n + 1));
        // The write stands before && ok, so the remaining pictures are still attempted after one
        // has failed.
        ok = write_output(numbered, snapshot_svg(r.shots[n])) && ok;
    }
    return ok;
}

}  // namespace

int run(int argc, const char* const* argv, const ProgramTable& programs) {
    Options o;
    // Zero means that the options are good; any other value is the exit status, and the message
    // has been printed already.
    if (int bad = parse(argc, argv, programs, &o)) return bad;

    std::function<void()> body;
    if (!o.music.empty()) {
        // One fresh music state for all the strings, then the queue drains.
        body = [&music = o.music] {
            for (const auto& m : music) con::play_music(m);
            while (con::sound_host::busy()) con::delay_ms(1);
        };
        // The strings decide how long it runs; a malformed one ends after
        // its error message and the key it asks for.
        o.run.keys = "Enter";
        o.run.settle = ~con::Time{0} / 2;
    } else {
        body = programs.at(o.program);
    }
    con::VirtualResult r = con::run_virtual(body, o.run);
    // A run that reports an error writes no output files.
    if (!r.error.empty()) return usage_error(r.error);

    // The chain stops at the first output that fails, and the later ones in it are then not
    // written.
    bool ok = write_output(o.screen_file, shots_text(r, false)) &&
              write_output(o.attrs_file, shots_text(r, true)) &&
              write_output(o.sound_file, r.sound_log()) && write_output(o.printer_file, r.printer) &&
              write_svg(o.svg_file, r);
    // The WAV file is written even if an earlier output failed, because the call comes before &&
    // ok.
    if (!o.wav_file.empty()) ok = con::sound_host::write_wav(o.wav_file, r.tones, r.end_time) && ok;
    if (!ok) {
        std::cerr << "headless: could not write an output file\n";
        return 2;
    }
    return r.exit_code;
}

}  // namespace headless
