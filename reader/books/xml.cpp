/*
 * Runs an XML document held in memory through expat and hands a Handler its elements and text,
 * with namespaces taken off the names. Each reading has a Run, which the callbacks get as user
 * data and through which they can stop the parse with a reason of their own. parse makes one
 * reading, and a second one over a changed copy only when the first failed on an undefined entity.
 */
#include "reader/books/xml.h"

#include <expat.h>

#include <climits>
#include <cstring>

namespace vermo::books::xml {

namespace {

// XML 1.0 does not allow this character in a document, so it cannot be part of a name or a
// namespace.
constexpr char kSeparator = '\x01';   // between a name's namespace and its local part

// The view points into the name given, so a handler must copy it to keep it after the callback.
std::string_view local(const char* name) {
    const char* sep = std::strrchr(name, kSeparator);
    return sep ? std::string_view(sep + 1) : std::string_view(name);
}

struct Run {
    XML_Parser parser;
    Handler& handler;
    int depth = 0;
    std::string refused;   // why the parse was stopped, when it was
};

// Makes XML_Parse return an error. The first reason is kept, as expat may still make a callback
// after the stop.
void stop(Run& r, std::string why) {
    if (r.refused.empty()) r.refused = std::move(why);
    XML_StopParser(r.parser, XML_FALSE);
}

// The element is counted before the test: one at depth kMaxDepth passes, one deeper stops the
// parse and is not handed to the handler.
void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attrs) {
    Run& r = *static_cast<Run*>(data);
    if (++r.depth > kMaxDepth) return stop(r, "is nested more than " + std::to_string(kMaxDepth) + " deep");
    r.handler.start(local(name), attrs);
}

void XMLCALL on_end(void* data, const XML_Char* name) {
    Run& r = *static_cast<Run*>(data);
    --r.depth;
    r.handler.end(local(name));
}

// Expat may hand over one stretch of text in several calls, so a handler has to join them; s has
// no closing null, which is why the length is needed.
void XMLCALL on_text(void* data, const XML_Char* s, int len) {
    static_cast<Run*>(data)->handler.text(std::string_view(s, static_cast<std::size_t>(len)));
}

// Called for a declaration, before any use of the entity. Entities built from one another could
// otherwise swell a short document into a huge text.
void XMLCALL on_entity_declared(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                const XML_Char*, const XML_Char*, const XML_Char*) {
    stop(*static_cast<Run*>(data), "declares entities of its own, which vermo does not read");
}

// Expat calls this, rather than failing, when a document type it did not read might have declared
// the entity. An unknown name is put back as written, so "&foo;" stays visible in the text.
void XMLCALL on_skipped_entity(void* data, const XML_Char* name, int parameter) {
    Run& r = *static_cast<Run*>(data);
    if (parameter) return;
    const std::string_view ch = html_entity(name);
    if (!ch.empty()) r.handler.text(ch);
    else r.handler.text("&" + std::string(name) + ";");
}

// The document with HTML's named entities (XML's five aside) replaced by
// their characters, for one that uses them with no document type to
// declare them.
std::string with_references(std::string_view doc) {
    std::string out;
    // Enough for the whole result: the shortest reference replaced takes four bytes, as "&ne;",
    // and its character at most three.
    out.reserve(doc.size());
    std::size_t at = 0;
    while (at < doc.size()) {
        const std::size_t amp = doc.find('&', at);
        if (amp == std::string_view::npos) break;
        out.append(doc.substr(at, amp - at));
        std::size_t semi = amp + 1;
        // Takes up to ten letters or digits; no name in the tables is longer than that.
        while (semi < doc.size() && semi - amp <= 10 &&
               ((doc[semi] >= 'a' && doc[semi] <= 'z') || (doc[semi] >= 'A' && doc[semi] <= 'Z') ||
                (doc[semi] >= '0' && doc[semi] <= '9')))
            ++semi;
        const std::string_view name = doc.substr(amp + 1, semi - amp - 1);
        const std::string_view ch = semi < doc.size() && doc[semi] == ';' ? html_entity(name) : std::string_view{};
        // XML's own five must stay references, since a bare '<' or '&' would be read as markup.
        // Both they and "&#160;", whose name is empty here, go on unchanged: only the '&' is
        // copied and the search resumes after it.
        if (!ch.empty() && name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos") {
            out += ch;
            at = semi + 1;
        } else {
            out += '&';
            at = amp + 1;
        }
    }
    if (at < doc.size()) out.append(doc.substr(at));
    return out;
}

bool parse_once(std::string_view doc, Handler& handler, const std::string& what, std::string& message,
                bool* undefined_entity) {
    XML_Parser p = XML_ParserCreateNS(nullptr, kSeparator);
    if (!p) {
        message = "out of memory";
        return false;
    }
    Run run{p, handler, 0, {}};
    XML_SetUserData(p, &run);
    XML_SetElementHandler(p, on_start, on_end);
    XML_SetCharacterDataHandler(p, on_text);
    XML_SetEntityDeclHandler(p, on_entity_declared);
    XML_SetSkippedEntityHandler(p, on_skipped_entity);
    // No external entity handler: nothing outside the document is read.
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    bool ok = true;
    // XML_Parse takes its length as an int, so the size is checked before the cast.
    if (doc.size() > static_cast<std::size_t>(INT_MAX)) {
        message = what + " is too large";
        ok = false;
    } else if (XML_Parse(p, doc.data(), static_cast<int>(doc.size()), XML_TRUE) != XML_STATUS_OK) {
        ok = false;
        // After a stop expat's own code says only that the parse was aborted, so the reason in Run
        // goes first. undefined_entity then stays false and parse makes no second reading.
        if (!run.refused.empty()) {
            message = what + " " + run.refused;
        } else {
            *undefined_entity = XML_GetErrorCode(p) == XML_ERROR_UNDEFINED_ENTITY;
            message = what + " is not well-formed XML (" + XML_ErrorString(XML_GetErrorCode(p)) + " at line " +
                      std::to_string(XML_GetCurrentLineNumber(p)) + ")";
        }
    }
    XML_ParserFree(p);
    return ok;
}

struct Entity {
    const char* name;
    const char* text;
};
// Latin-1's names, U+00A0 to U+00FF in order.
constexpr const char* kLatin1[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
static_assert(sizeof kLatin1 / sizeof kLatin1[0] == 96, "one name for each of U+00A0 to U+00FF");
constexpr Entity kOthers[] = {
    {"amp", "&"},          {"lt", "<"},           {"gt", ">"},           {"quot", "\""},        {"apos", "'"},
    {"ndash", "\u2013"},   {"mdash", "\u2014"},   {"lsquo", "\u2018"},   {"rsquo", "\u2019"},   {"sbquo", "\u201a"},
    {"ldquo", "\u201c"},   {"rdquo", "\u201d"},   {"bdquo", "\u201e"},   {"hellip", "\u2026"},  {"bull", "\u2022"},
    {"dagger", "\u2020"},  {"Dagger", "\u2021"},  {"permil", "\u2030"},  {"lsaquo", "\u2039"},  {"rsaquo", "\u203a"},
    {"euro", "\u20ac"},    {"trade", "\u2122"},   {"prime", "\u2032"},   {"Prime", "\u2033"},   {"oline", "\u203e"},
    {"frasl", "\u2044"},   {"ensp", "\u2002"},    {"emsp", "\u2003"},    {"thinsp", "\u2009"},  {"zwnj", "\u200c"},
    {"zwj", "\u200d"},     {"lrm", "\u200e"},     {"rlm", "\u200f"},     {"OElig", "\u0152"},   {"oelig", "\u0153"},
    {"Scaron", "\u0160"},  {"scaron", "\u0161"},  {"Yuml", "\u0178"},    {"fnof", "\u0192"},    {"circ", "\u02c6"},
    {"tilde", "\u02dc"},   {"minus", "\u2212"},   {"larr", "\u2190"},    {"rarr", "\u2192"},    {"uarr", "\u2191"},
    {"darr", "\u2193"},    {"harr", "\u2194"},    {"infin", "\u221e"},   {"ne", "\u2260"},      {"le", "\u2264"},
    {"ge", "\u2265"},      {"sup", "\u2283"},     {"loz", "\u25ca"},     {"spades", "\u2660"},  {"clubs", "\u2663"},
    {"hearts", "\u2665"},  {"diams", "\u2666"},   {"alpha", "\u03b1"},   {"beta", "\u03b2"},    {"gamma", "\u03b3"},
    {"delta", "\u03b4"},   {"pi", "\u03c0"},      {"sigma", "\u03c3"},   {"mu", "\u03bc"},      {"Omega", "\u03a9"}};

}  // namespace

// Names are matched in their exact case, as "dagger" and "Dagger" differ. The view returned points
// to static storage and stays valid; an empty one means the name is unknown.
std::string_view html_entity(std::string_view name) {
    // Latin-1's characters as UTF-8, made once.
    static const std::string latin1 = [] {
        std::string s;
        // Each of these characters takes two bytes in UTF-8, which is why name i is found at i *
        // 2. "eacute" is name 73: U+00E9, bytes C3 A9, at offset 146.
        for (unsigned c = 0xa0; c <= 0xff; ++c) {
            s += static_cast<char>(0xc0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3f));
        }
        return s;
    }();
    for (std::size_t i = 0; i < 96; ++i)
        if (name == kLatin1[i]) return std::string_view(latin1).substr(i * 2, 2);
    for (const Entity& e : kOthers)
        if (name == e.name) return e.text;
    return {};
}

// The list runs name, value, name, value up to a null. Namespaces are ignored, so the first
// attribute with this local name wins, and a missing one looks the same as an empty one.
std::string_view attribute(const char** attrs, std::string_view name) {
    for (; attrs && attrs[0]; attrs += 2)
        if (local(attrs[0]) == name) return attrs[1];
    return {};
}

// message counts only when false is returned: after a second reading that succeeds it still holds
// the first one's error.
bool parse(std::string_view doc, Handler& handler, const std::string& what, std::string& message) {
    bool undefined_entity = false;
    if (parse_once(doc, handler, what, message, &undefined_entity)) return true;
    if (!undefined_entity) return false;
    // An HTML entity with no document type to declare it: read again, from
    // a fresh handler, with each such entity's character in its place.
    handler.reset();
    return parse_once(with_references(doc), handler, what, message, &undefined_entity);
}

}  // namespace vermo::books::xml
