// EPUB documents as text: XHTML's blocks, lines and blanks as the reader's
// lines (xhtml_to_text).
#include <cstdint>
#include <string>
#include <string_view>

#include "reader/books/epub_book.h"
#include "reader/books/xml.h"

namespace vermo::books::epub {

namespace {

bool one_of(std::string_view s, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (s == n) return true;
    return false;
}

// ---- XHTML as text ----------------------------------------------------------

constexpr std::string_view kBullet = "\u2022 ";

// Builds the text line by line: text gathers in line_, end_line() moves it to out_, and block()
// also asks for a blank line before whatever comes next. The last line may still be in line_ after
// the parse, so finish() must follow.
class TextMaker : public xml::Handler {
public:
    explicit TextMaker(std::string& out) : out_(out) {}

    void reset() override {
        out_.clear();
        line_.clear();
        space_ = blank_due_ = false;
        hidden_ = pre_ = 0;
    }

    void start(std::string_view name, const char** attrs) override {
        // Tested before hidden_, so a hiding element inside another is counted too and its end tag
        // brings the count back in step.
        if (hides(name)) {
            ++hidden_;
            return;
        }
        if (hidden_) return;
        if (name == "br") {
            end_line(true);
        } else if (name == "img") {
            const std::string_view alt = trim(xml::attribute(attrs, "alt"));
            if (!alt.empty()) {   // its blanks folded as the text's are
                // Through add_text(), so a blank still due goes before the bracket: "see", a blank
                // and an image with alt "a  map" give "see [a map]".
                add_text("[");
                add_text(alt);
                append("]");
            }
        } else if (name == "li") {
            end_line(false);
            line_ = kBullet;
        } else if (name == "pre") {
            block();
            ++pre_;
        } else if (name == "td" || name == "th") {
            // Cells of a row share one line with a blank between them; the first cell gets none as
            // the line is still empty.
            space_ = !line_.empty();
        } else if (is_block(name)) {
            block();
        }
    }

    void end(std::string_view name) override {
        if (hides(name)) {
            --hidden_;
            return;
        }
        if (hidden_) return;
        // Must come before is_block(), which also matches tr, dt and dd: their end closes the line
        // without asking for a blank one. Successive list items thus stand on adjoining lines.
        if (name == "li" || name == "tr" || name == "dt" || name == "dd") {
            end_line(false);
        } else if (name == "pre") {
            block();
            --pre_;
        } else if (is_block(name)) {
            block();
        }
    }

    void text(std::string_view s) override {
        if (hidden_) return;
        if (pre_) {
            for (char c : s) {
                // Empty lines inside <pre> are kept, hence `true`, though blanks at a line's end
                // still go in end_line().
                if (c == '\n') end_line(true);
                else if (c != '\r') line_ += c;
            }
            return;
        }
        add_text(s);
    }

    void finish() { block(); }

private:
    static bool hides(std::string_view name) { return one_of(name, {"script", "style", "head", "template"}); }
    static bool is_block(std::string_view name) {
        return one_of(name, {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "section", "article",
                             "header", "footer", "aside", "nav", "figure", "figcaption", "table", "ul", "ol", "dl",
                             "hr", "address", "main", "body", "caption", "tr", "dt", "dd"});
    }

    // Text folded: a run of blanks becomes one blank between words.
    void add_text(std::string_view s) {
        for (char c : s) {
            if (xml::is_space(c)) {
                // A field rather than a local, because a word gap may fall between two calls: "one
                // " and "two" in separate elements give "one two". No blank is due at the start of
                // a line or right after the bullet, which brings its own.
                space_ = space_ || (!line_.empty() && line_ != kBullet);
                continue;
            }
            if (space_) line_ += ' ';
            space_ = false;
            line_ += c;
        }
    }
    void append(std::string_view s) {
        line_ += s;
        space_ = false;
    }

    // The line so far ends; `always`: even an empty one (a <br>), but
    // never as the text's first.
    void end_line(bool always) {
        while (!line_.empty() && line_.back() == ' ') line_.pop_back();
        if (!line_.empty() || (always && !out_.empty())) {
            // The blank line is written only when a line follows it, so adjoining block ends and
            // starts yield just one and the text never ends with it: a heading A and a paragraph B
            // give "A\n\nB\n".
            if (blank_due_ && !out_.empty()) out_ += '\n';
            blank_due_ = false;
            out_ += line_;
            out_ += '\n';
        }
        line_.clear();
        space_ = false;
    }
    // A block begins or ends: a blank line before the next text.
    void block() {
        // This order matters: end_line() clears blank_due_ when it writes a line, so the flag has
        // to be set after it.
        end_line(false);
        blank_due_ = true;
    }

    std::string& out_;
    std::string line_;
    bool space_ = false, blank_due_ = false;
    // Depths, not flags, as these elements may nest; text is dropped while hidden_ is above 0 and
    // kept unfolded while pre_ is.
    int hidden_ = 0, pre_ = 0;
};

}  // namespace

// `out` is cleared before `xhtml` is read, so `xhtml` must not be a view of it. On failure the
// text made so far is dropped and `out` is empty.
bool xhtml_to_text(std::string_view xhtml, std::string& out, const std::string& what, std::string& message) {
    out.clear();
    TextMaker maker(out);
    if (!xml::parse(xhtml, maker, what, message)) {
        out.clear();
        return false;
    }
    maker.finish();
    return true;
}

}  // namespace vermo::books::epub
