#pragma once
// XML read with expat, for the files of an EPUB, safely: no external entity
// or DTD is ever loaded, a document that declares entities of its own is
// refused (so no entity can grow past its text), nesting is bounded, and
// the named entities of HTML that a document uses without declaring them
// (&nbsp; &mdash; ...) become their characters.  Names reach the handler
// without their namespace ("epub:type" is "type").
#include <cstddef>
#include <string>
#include <string_view>

namespace vermo::books::xml {

inline constexpr int kMaxDepth = 256;

// XML's blanks: space, tab, line feed and carriage return.
inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class Handler {
public:
    virtual ~Handler() = default;
    // attrs: name, value, name, value, ..., null.
    virtual void start(std::string_view, const char**) {}
    virtual void end(std::string_view) {}
    virtual void text(std::string_view) {}
    // Back to the start: the document is read again from its beginning.
    virtual void reset() {}
};

// Parses `doc`, calling the handler; false with a message (naming `what`)
// when it is not well-formed XML or breaks the rules above.
bool parse(std::string_view doc, Handler& handler, const std::string& what, std::string& message);

// The value of the attribute of this local name, or empty.
std::string_view attribute(const char** attrs, std::string_view name);

// The character of an HTML named entity, as UTF-8, or empty.
std::string_view html_entity(std::string_view name);

}  // namespace vermo::books::xml
