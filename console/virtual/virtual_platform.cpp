// The virtual platform: time moves only when the program waits, keys come
// from a script at the moments the program waits for the user, and
// everything the program shows, sounds and prints is recorded.
#include "console/virtual/virtual_platform.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "console/platform/console_state.h"
#include "console/platform/platform.h"
#include "console/screen/cp437.h"

namespace con {
namespace {

// Thrown through the program to end a run; program code never catches.
struct ProgramEnded {
    int code;
};
// Thrown by check_end() when the clock reaches end_at_. It is kept apart from ProgramEnded so that
// run_virtual() can report 124 and leave `ended` false.
struct RunOver {};

}  // namespace

std::string Snapshot::cell_text(const Cell& c) const {
    if (c.wide_trail()) return {};
    if (!c.plain()) {
        auto it = texts.find(c.text);
        if (it != texts.end()) return it->second;
    }
    std::string out;
    append_utf8(out, cp437_to_unicode(c.ch));
    return out;
}

std::string Snapshot::text(int row, int col, int len) const {
    std::string out;
    // Columns count from 1 and the run is cut at the right edge: col 79 with len 5 gives columns
    // 79 and 80 only.
    for (int c = col; c < col + len && c <= kCols; ++c) out += cell_text(cell(row, c));
    return out;
}

std::string Snapshot::row_utf8(int row) const { return text(row, 1, kCols); }

std::string Snapshot::screen_text() const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) out += row_utf8(r) + "\n";
    return out;
}

std::string Snapshot::attrs_text() const {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            const Cell& x = cell(r, c);
            out += hex[x.fg()];
            // The blink bit becomes the digit's high bit, as in the PC's attribute byte: colour 15
            // on background 1, blinking, gives "f9".
            out += hex[x.bg() + (x.blink() ? 8 : 0)];
        }
        out += '\n';
    }
    return out;
}

std::string VirtualResult::sound_log() const {
    std::string out;
    for (const auto& t : tones) out += std::to_string(units_to_us(t.at)) + " " + std::to_string(t.hz) + "\n";
    return out;
}

namespace {

class VirtualPlatform final : public Platform {
public:
    VirtualPlatform(std::vector<ScriptToken> tokens, const VirtualOptions& options, VirtualResult& result)
        : tokens_(std::move(tokens)), options_(options), result_(result) {
        // With no tokens user_turn() never meets a last one to set the end, so it is set here;
        // otherwise the run would have no end.
        if (tokens_.empty()) end_at_ = options_.settle;
    }

    Time now() override { return now_; }

    bool user_turn() override {
        check_end();
        // Shots go round the loop without ending the turn, so a shot and the keys after it fall at
        // the same moment. An unfinished hold stops the script here.
        while (now_ >= hold_until_ && next_ < tokens_.size()) {
            const ScriptToken& tok = tokens_[next_++];
            bool last = next_ == tokens_.size();
            switch (tok.kind) {
            case ScriptToken::Kind::Shot:
                result_.shots.push_back(snapshot());
                if (last) end_at_ = now_ + options_.settle;
                continue;
            case ScriptToken::Kind::Hold:
                // The hold counts from the moment its token is reached: a 500 ms hold met at 200
                // ms lets the script go on at 700 ms.
                hold_until_ = now_ + tok.hold;
                if (last) end_at_ = hold_until_ + options_.settle;
                return false;
            case ScriptToken::Kind::Keys:
                // The whole burst is queued before the turn ends, so its later keys are already
                // waiting when the program reads the first.
                for (KeyCode k : tok.keys) keys().push(k);
                if (last) end_at_ = now_ + options_.settle;
                return true;
            }
        }
        return false;
    }

    void pass_time(Time until, bool wake_on_key) override {
        // A wait for keys ends where the script may type again.
        if (wake_on_key && next_ < tokens_.size()) until = std::min(until, std::max(hold_until_, now_));
        // The clock never passes end_at_, so the final snapshot and end_time fall exactly on it
        // when the time runs out.
        until = std::min(until, end_at_);
        while (next_tick_ <= until) {
            // The clock stands at the tick's own time before the player runs, because the tone
            // listener stamps each change with now().
            now_ = next_tick_;
            next_tick_ += kUnitsPerSoundTick;
            sound_host::tick();
        }
        // A deadline already past leaves the clock where it is; it never goes back.
        now_ = std::max(now_, until);
        check_end();
    }

    // A key check takes no time, as on the terminal, unless checks follow
    // each other with no time between: then the clock moves on a little so
    // that a loop of checks cannot stand still.
    void empty_key_check() override {
        if (now_ != last_check_) checks_at_once_ = 0;
        if (++checks_at_once_ > kChecksAtOnce) pass_time(now_ + kUnitsPerMs, true);
        // Taken after pass_time(), so the step made there does not reset the count: checks 1 to
        // 100 are free, and the 101st and each one following directly ask for another millisecond.
        last_check_ = now_;
    }

    std::string directory() override { return options_.dir; }
    bool draws_unicode() override { return true; }
    bool printer_open() override { return true; }
    // The printer's record holds the PC's bytes, and UTF-8 as it came.
    bool printer_write_utf8(std::string_view utf8) override { return printer_write(utf8); }
    bool printer_write(std::string_view bytes) override {
        result_.printer.append(bytes);
        in_job_ = true;
        return true;
    }
    std::string printer_end_job() override {
        // Nothing written since the last job's end means no job: it is not counted and reports no
        // failure.
        if (!in_job_) return {};
        in_job_ = false;
        ++result_.print_jobs;
        return options_.printer_failure;
    }
    [[noreturn]] void finish(int code) override { throw ProgramEnded{code}; }

    Snapshot snapshot() const {
        Snapshot s;
        s.at = now_;
        s.cells = screen().cells();
        s.border = screen().border();
        s.cursor_row = screen().abs_row();
        s.cursor_col = screen().abs_col();
        s.cursor_shown = screen().cursor_shown();
        // The texts are copied along with the cells because the screen may renumber its own later.
        // A number met twice is stored once.
        for (const Cell& c : s.cells)
            if (!c.plain() && !c.wide_trail()) s.texts.emplace(c.text, screen().text_of(c));
        return s;
    }

private:
    void check_end() {
        if (now_ >= end_at_) throw RunOver{};
    }

    std::vector<ScriptToken> tokens_;
    std::size_t next_ = 0;
    VirtualOptions options_;
    // Refers to run_virtual()'s own result, which must outlive this object; the options are
    // copied.
    VirtualResult& result_;
    Time now_ = 0;
    Time next_tick_ = kUnitsPerSoundTick;
    Time hold_until_ = 0;
    Time end_at_ = ~Time{0};
    bool in_job_ = false;
    static constexpr int kChecksAtOnce = 100;
    Time last_check_ = ~Time{0};
    int checks_at_once_ = 0;
};

}  // namespace

VirtualResult run_virtual(const std::function<void()>& program, const VirtualOptions& options) {
    VirtualResult result;
    auto tokens = parse_key_script(options.keys, &result.error);
    if (!tokens) {
        result.exit_code = 2;
        // `shots` is still empty here, so callers must look at `error` before using last().
        return result;
    }
    reset_console_state();
    set_book(options.book_file, options.stdin_text);
    VirtualPlatform vp(std::move(*tokens), options, result);
    install_platform(&vp);
    sound_host::set_tone_listener([&](unsigned hz, unsigned divisor) {
        result.tones.push_back({vp.now(), hz, divisor});
    });
    sound_host::reset();
    try {
        program();
        result.exit_code = 0;
        result.ended = true;
    } catch (const ProgramEnded& e) {
        result.exit_code = e.code;
        result.ended = true;
    } catch (const RunOver&) {
        result.exit_code = 124;
    }
    // Silenced while the listener is still set, so a tone change this causes is logged at the end
    // time.
    sound_host::silence();
    result.shots.push_back(vp.snapshot());
    result.parting_line = parting_line();
    result.end_time = vp.now();
    // The listener holds references to `vp` and `result`, locals of this call, so it must be gone
    // before they are.
    sound_host::set_tone_listener(nullptr);
    install_platform(nullptr);
    return result;
}

}  // namespace con
