// EPUB: fuzzed bytes read as an EPUB's ZIP archive (its directory, the
// package, the table of contents, every chapter as text) and, when they are
// no archive, as one XHTML document.  Whatever they are, the reader must end
// with a book or with a message, never crash or hang, and the text it makes
// must keep its own rules.
#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/fuzz_support.h"
#include "reader/books/book.h"
#include "reader/books/epub_book.h"
#include "reader/books/zip_archive.h"

namespace {

// Text as xhtml_to_text makes it: lines ended by LF (no CR), none begun or
// ended by a blank outside <pre>, and no blank line first.
void check_text(const std::string& text, bool pre) {
    FUZZ_CHECK(text.empty() || text.back() == '\n', "text does not end its last line");
    FUZZ_CHECK(text.empty() || text[0] != '\n' || pre, "text begins with a blank line");
    if (pre) return;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t eol = text.find('\n', at);
        const std::string_view line(text.data() + at, eol - at);
        FUZZ_CHECK(line.find('\r') == std::string_view::npos, "a CR in a line");
        FUZZ_CHECK(line.empty() || (line.front() != ' ' && line.back() != ' '),
                   "line \"%s\" has a blank at an end", fuzz::printable(line).c_str());
        at = eol + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
    vermo::books::zip::Archive archive;
    std::string message;
    if (archive.open_bytes(bytes, message)) {
        for (const vermo::books::zip::Entry& e : archive.entries()) {
            std::string out;
            message.clear();
            const bool ok = archive.read(e, out, message, 1 << 20);
            FUZZ_CHECK(ok || !message.empty(), "entry '%s' failed with no message", fuzz::printable(e.name).c_str());
            FUZZ_CHECK(ok ? out.size() == e.size : out.empty(), "entry of %zu bytes, %llu said", out.size(),
                       static_cast<unsigned long long>(e.size));
        }
        vermo::books::epub::Package package;
        message.clear();
        if (vermo::books::epub::read_package(archive, package, message)) {
            FUZZ_CHECK(!package.spine.empty(), "a package with no chapters");
            for (const auto& item : package.spine) {
                std::string text;
                message.clear();
                if (vermo::books::epub::document_text(archive, item.path, text, message))
                    check_text(text, bytes->find("pre") != std::string::npos);
                else
                    FUZZ_CHECK(!message.empty() && text.empty(), "a chapter failed with no message");
            }
        } else {
            FUZZ_CHECK(!message.empty(), "a package failed with no message");
        }
        return 0;
    }
    FUZZ_CHECK(!message.empty(), "no archive and no message");
    std::string text;
    message.clear();
    if (vermo::books::epub::xhtml_to_text(*bytes, text, "the document", message))
        check_text(text, bytes->find("pre") != std::string::npos);
    else
        FUZZ_CHECK(!message.empty() && text.empty(), "a document failed with no message");
    return 0;
}
