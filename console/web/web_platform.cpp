#include "console/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <limits>

#include "console/console.h"
#include "console/platform/console_state.h"
#include "console/screen/cp437.h"
#include "console/screen/drawn_cells.h"
#include "console/sound/host.h"

// The page's side (web/page.js sets Module.page up before the program starts).
EM_JS(double, page_time_ms, (), { return performance.now(); });
EM_JS(double, page_audio_seconds, (), { return Module.page.audioSeconds(); });
EM_JS(int, page_audio_rate, (), { return Module.page.audioRate(); });
EM_JS(void, page_draw, (const float* ops, int count, const char* texts), {
    Module.page.draw(HEAPF32.subarray(ops >> 2, (ops >> 2) + count), UTF8ToString(texts).split('\n'));
});
EM_JS(void, page_mirror, (int row, const char* text), { Module.page.mirror(row, UTF8ToString(text)); });
EM_JS(void, page_mark, (int row, const char* text), { Module.page.mark(row, UTF8ToString(text)); });
EM_JS(int, page_next_key, (), { return Module.page.nextKey(); });
EM_JS(int, page_take_repaint, (), { return Module.page.takeRepaint(); });
EM_JS(void, page_sound, (double frame, int divisor), { Module.page.sound(frame, divisor); });
EM_JS(void, page_audio_wanted, (), { Module.page.audioWanted(); });
EM_JS(void, page_tone, (double us, int hz), { Module.page.tone(us, hz); });
EM_JS(void, page_download, (const char* name, const char* bytes, int len), {
    Module.page.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + len));
});
EM_JS(void, page_ended, (int code), { Module.page.ended(code); });
EM_ASYNC_JS(void, page_wait, (double ms, int wake_on_key), { await Module.page.wait(ms, wake_on_key); });

namespace con::web {
namespace {

// While the player runs, the program wakes this often to run its ticks,
// well within the clock's lookahead.
constexpr Time kSoundStep = 10 * kUnitsPerMs;
// A program that works without waiting still gives the browser its turn this
// often, so that the page takes keys and paints.
constexpr Time kLongestTurn = 100 * kUnitsPerMs;

// A key from the page: from bit 10 a character beyond code page 437 (the
// code its stand-in), bit 9 pasted, bit 8 extended, then the code.
constexpr int kPastedBit = 1 << 9, kExtendedBit = 1 << 8, kTextShift = 10;

WebPlatform* g_web = nullptr;

}  // namespace

Time WebPlatform::page_now() {
    return static_cast<Time>(page_time_ms() * static_cast<double>(kUnitsPerMs));
}

Time WebPlatform::now() { return program_clock_.now(page_now()); }

void WebPlatform::drive_sound(Time upto) {
    last_drive_ = upto;
    clock_.observe(page_now(), page_audio_seconds(), !sound_host::sounding());
    const std::uint64_t due = SoundClock::ticks_due(upto);
    in_tick_ = true;
    for (; ticks_done_ < due; ++ticks_done_) {
        // An idle player needs no ticks: the grid goes on without them.
        if (!sound_host::busy()) {
            ticks_done_ = due;
            break;
        }
        tick_at_ = SoundClock::tick_time(ticks_done_ + 1);
        sound_host::tick();
    }
    in_tick_ = false;
}

void WebPlatform::tone_changed(unsigned hz, unsigned divisor) {
    if (hz != 0) page_audio_wanted();
    const Time at = in_tick_ ? tick_at_ : now();
    page_tone(static_cast<double>(units_to_us(at)), static_cast<int>(hz));
    if (clock_.on_audio())
        page_sound(static_cast<double>(clock_.frame_at(at, static_cast<unsigned>(page_audio_rate()))),
                   static_cast<int>(divisor));
}

void WebPlatform::update_page() {
    const bool phase = blink_shown_at(program_clock_.at(page_now()));
    const TextScreen& s = screen();
    const Painted now{s.generation(), s.border(),
                      s.cursor_shown() ? s.abs_row() * (kCols + 1) + s.abs_col() : -1,
                      painter_.blinking() > 0 ? phase : painted_.phase};
    const bool repaint = page_take_repaint() != 0;
    if (!repaint && now == painted_) return;
    painted_ = now;
    painted_.phase = phase;
    ops_.clear();
    rows_.clear();
    if (repaint) painter_.invalidate();
    painter_.paint(screen(), phase, ops_, rows_);
    texts_.clear();
    for (const std::string& t : painter_.texts()) texts_ += t + '\n';
    if (!ops_.empty()) page_draw(ops_.data(), static_cast<int>(ops_.size()), texts_.c_str());
    for (int row : rows_) page_mirror(row, ScreenPainter::row_text(screen(), row).c_str());
    for (const ScreenPainter::Mark& m : painter_.marks())
        page_mark(m.row, ScreenPainter::row_text(screen(), m.row, m.from, m.to).c_str());
    if (!rows_.empty()) quiet_since_ = program_clock_.at(page_now());
}

bool WebPlatform::take_keys() {
    bool got = false;
    for (int k; (k = page_next_key()) >= 0;) {
        const auto code = static_cast<std::uint8_t>(k & 0xff);
        const auto text = static_cast<char32_t>(k >> kTextShift);
        const KeyCode key = k & kExtendedBit ? KeyCode::scan(code)
                            : text != 0      ? KeyCode::unicode(code, text)
                                             : KeyCode::character(code);
        keys().push(key, k & kPastedBit);
        got = true;
    }
    if (got) quiet_since_ = program_clock_.at(page_now());
    return got;
}

void WebPlatform::sleep(Time wait, bool wake_on_key) {
    const double ms = wait == kForever ? -1.0 : static_cast<double>(wait) / static_cast<double>(kUnitsPerMs);
    page_wait(ms, wake_on_key ? 1 : 0);
    last_yield_ = page_now();
}

Time WebPlatform::poll_pause(Time t) const {
    return empty_poll_pause(t, quiet_since_, sound_host::sounding());
}

bool WebPlatform::user_turn() {
    // Between waits the player moves on only now and then: a program that
    // has just ended a wait for the player queues its next notes first.
    const Time t = now();
    if (t >= last_drive_ + kSoundStep) drive_sound(t);
    update_page();
    // Work that never waits still lets the page take its keys.
    if (page_now() >= last_yield_ + kLongestTurn) sleep(0, false);
    return take_keys();
}

// A key check returns at once; a loop of nothing but checks waits a little
// at each (PollPacing), which gives the browser its turn.
void WebPlatform::empty_key_check() {
    const Time t = now();
    if (pacing_.check_should_wait(t)) {
        sleep(poll_pause(t), true);
        take_keys();
    }
    pacing_.check_over(now());
}

void WebPlatform::pass_time(Time until, bool wake_on_key) {
    pacing_.waiting();
    const Time t = now();
    // An empty poll's pause is the page's own: it keeps to the page's clock.
    // Every other wait ends at its deadline in program time.
    const bool poll = wake_on_key && until <= t + kUnitsPerMs;
    // An empty poll in a loop that only polls waits for a key alone once
    // all is quiet, at no cost, as a key read does (PollPacing).
    if (poll) {
        update_page();
        until = pacing_.empty_poll_end(t, poll_pause(t));
    } else {
        pacing_.kept_time();
    }
    for (;;) {
        Time p = std::min(program_clock_.at(page_now()), until);
        drive_sound(p);
        update_page();
        // Due or not, after the paint.
        const Time page = page_now();
        p = std::min(program_clock_.at(page), until);
        if (poll ? p >= until : ProgramClock::due(until, page)) {
            // The player is where the wait ends, ahead of the page's clock
            // when the wait ends early.
            if (!poll) {
                drive_sound(until);
                program_clock_.reached(until, page);
            }
            return;
        }
        // Asleep until the wait is due, waking for the blink and the player.
        Time wake = until == kForever ? kForever : poll ? until - p : ProgramClock::sleep_for(until, page);
        if (painter_.blinking() > 0) wake = std::min(wake, (p / kBlinkHalfPeriod + 1) * kBlinkHalfPeriod - p);
        if (sound_host::sounding()) {
            wake = std::min(wake, kSoundStep);
            page_audio_wanted();   // a quiet audio context resumes
        }
        sleep(wake, wake_on_key);
        if (take_keys() && wake_on_key) {
            // The player's grid is at the key's moment, so that a note the
            // key plays starts there.
            drive_sound(std::min(program_clock_.at(page_now()), until));
            update_page();
            return;
        }
    }
}

bool WebPlatform::printer_write(std::string_view bytes) {
    // The file is the host's text.
    append_text_as_utf8(job_, bytes);
    return true;
}

std::string WebPlatform::printer_end_job() {
    if (job_.empty()) return {};
    page_download("PRINTER.TXT", job_.data(), static_cast<int>(job_.size()));
    job_.clear();
    return {};
}

void WebPlatform::finish(int code) {
    sound_host::silence();
    update_page();
    page_ended(code);
    // The last screen stays on the page; the program never runs again (the
    // page starts a new one for "Run again").
    for (;;) page_wait(-1.0, 0);
}

void run_web(ProgramMain main, const std::string& directory) {
    static WebPlatform platform(directory);
    g_web = &platform;
    install_platform(&platform);
    reset_console_state();
    sound_host::reset();
    sound_host::set_tone_listener([](unsigned hz, unsigned divisor) { g_web->tone_changed(hz, divisor); });
    main();
    end_program(0);
}

}  // namespace con::web
