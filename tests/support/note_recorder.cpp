/*
 * Runs a routine and turns the tone changes it causes into notes with lengths. During the run a
 * listener logs each change with its time and screen text, and pushes the keys due at that note.
 * Lengths are worked out afterwards, since a note's end is known only from the next change.
 */
#include "tests/support/note_recorder.h"

#include "console/console.h"

namespace tutor_test {

Listening listen(const std::function<void()>& fn, const std::string& keys,
                 const std::vector<Span>& spans, const std::vector<Press>& presses,
                 long settle_ms) {
    Listening out;
    struct Change {
        con::Time at;
        unsigned hz;
        std::vector<std::string> spans;
    };
    std::vector<Change> changes;
    int begun = 0;
    con::Time start = 0;
    out.result = run([&] {
        start = con::platform().now();
        con::sound_host::set_tone_listener([&](unsigned hz, unsigned) {
            Change c{con::platform().now() - start, hz, {}};
            for (const Span& s : spans) {
                std::string text;
                for (int col = s.col; col < s.col + s.len; ++col)
                    text += static_cast<char>(con::screen().at(s.row, col).ch);
                c.spans.push_back(text);
            }
            changes.push_back(std::move(c));
            // Silence is logged because it ends a note, but it isn't counted as one and triggers
            // no keys.
            if (hz == 0) return;
            ++begun;
            for (const Press& p : presses)
                if (p.note == begun)
                    for (con::KeyCode k : p.keys) con::keys().push(k);
        });
        fn();
        out.returned_at = con::platform().now() - start;
        con::delay_ms(1000);   // the last note dies away
    }, keys, settle_ms);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].hz == 0) continue;
        // Changes at 0 (440 Hz) and 500 (0 Hz) give one note with tone 500. The last change lasts
        // until the run's end, made relative to start like the others.
        const con::Time end = i + 1 < changes.size() ? changes[i + 1].at
                                                      : out.result.end_time - start;
        out.notes.push_back({changes[i].at, changes[i].hz, end - changes[i].at, changes[i].spans});
    }
    return out;
}

}  // namespace tutor_test
