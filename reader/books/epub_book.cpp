/*
 * Turns an EPUB archive into the book model. read_epub() opens the archive and has read_package()
 * follow container.xml to the package file, then gather the spine and the table of contents; each
 * spine item becomes one chapter that stores only its path in the archive. A chapter's text is
 * made by document_text(), here just to find a missing title. The XML handlers are filled during
 * the parse and read after it. resolve() brings references to full archive paths, and by these
 * equal paths a spine item finds its title. Failures travel up as false with a message, except in
 * the table of contents, where they only cost titles.
 */
#include "reader/books/epub_book.h"

#include <map>

#include "reader/books/xml.h"

namespace vermo::books::epub {

namespace {

// 32 MiB, shared by all the chapters of one book; read_epub() charges each document's size against
// it before unpacking.
constexpr std::uint64_t kTitleBudget = 32u << 20;   // bytes unpacked for untitled chapters' titles

// ---- paths in the archive ---------------------------------------------------

std::string percent_decoded(std::string_view s) {
    // The digit's value, or -1 for a character that is not hexadecimal, which the caller tests
    // before using the pair.
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must be there and be hexadecimal, else the '%' stays as it is: "a%20b"
        // becomes "a b", while "100%" and "%zz" are unchanged.
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The folder part of an entry's path, with its '/'.
std::string folder_of(std::string_view path) {
    // "OEBPS/text/ch1.xhtml" gives "OEBPS/text/". A path without '/' gives an empty string, so
    // resolve() then starts at the archive's root.
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// `href` (a reference from a document in `base`) as an entry's path, its
// fragment dropped; empty when it leaves the archive.
std::string resolve(std::string_view base, std::string_view href) {
    // The fragment is cut before decoding, so a "%23" in a file name becomes a '#' of the name and
    // does not end it. Without a '#', find() gives npos and substr() keeps the whole.
    href = href.substr(0, href.find('#'));
    if (href.empty() || href.find(':') != std::string_view::npos) return {};   // none, or a URL
    // A leading '/' counts from the archive's root and ignores `base`. Example: base "OEBPS/text/"
    // and href "../img/a%20b.png" join to "OEBPS/text/../img/a b.png" and come out as "OEBPS/img/a
    // b.png".
    std::string joined = href[0] == '/' ? percent_decoded(href.substr(1)) : std::string(base) + percent_decoded(href);
    std::vector<std::string> parts;
    std::size_t at = 0;
    // `at` may equal the size once, when the path ends in '/'; the empty part found then is
    // dropped below. After the last part `at` is size + 1, which ends the loop.
    while (at <= joined.size()) {
        std::size_t slash = joined.find('/', at);
        if (slash == std::string::npos) slash = joined.size();
        const std::string part = joined.substr(at, slash - at);
        if (part == "..") {
            // A ".." with no folder left to drop would climb above the archive's root, so the
            // whole reference is refused.
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

// ---- the package's files ----------------------------------------------------

struct Container : xml::Handler {
    std::string package;
    void reset() override { package.clear(); }
    void start(std::string_view name, const char** attrs) override {
        // The first rootfile with a usable path wins; one without a media type is accepted, one of
        // another type is passed over.
        if (name == "rootfile" && package.empty()) {
            const std::string_view type = xml::attribute(attrs, "media-type");
            if (type.empty() || type == "application/oebps-package+xml")
                package = std::string(xml::attribute(attrs, "full-path"));
        }
    }
};

// Encryption of more than fonts (which EPUBs obfuscate by two known ways
// and a reader may leave unread) locks the book.
struct Encryption : xml::Handler {
    // Set by the first algorithm that is not one of the two font ones and never cleared by later
    // elements, so one such entry among many fonts is enough.
    bool locks = false;
    void reset() override { locks = false; }
    void start(std::string_view name, const char** attrs) override {
        if (name != "EncryptionMethod") return;
        const std::string_view algorithm = xml::attribute(attrs, "Algorithm");
        if (algorithm != "http://www.idpf.org/2008/embedding" && algorithm != "http://ns.adobe.com/pdf/enc#RC")
            locks = true;
    }
};

// Collects the package file: metadata for the title box, the manifest as a map from id to file,
// and the spine as ids to be looked up there. The ids are matched only after the parse, so the
// order of the sections does not matter.
struct Opf : xml::Handler {
    struct Item {
        std::string href, type, properties;
    };
    // Iterates in order of id, not in the order of the file; reading order comes from `spine`
    // alone.
    std::map<std::string, Item> manifest;
    std::vector<std::string> spine;   // idrefs
    std::string toc;                  // the spine's NCX id
    std::string title, author;
    // Points at title_text or author_text of this same object while inside that element, and is
    // null otherwise. Since it points into the object, an Opf must not be copied while it is set.
    std::string* collecting = nullptr;
    bool in_metadata = false;
    std::string title_text, author_text;

    void reset() override { *this = Opf{}; }
    void start(std::string_view name, const char** attrs) override {
        if (name == "metadata") in_metadata = true;
        // `title` stays empty after an element holding only blanks, so the next title element gets
        // its chance; once one has given text, later ones are ignored.
        if (in_metadata && name == "title" && title.empty() && !collecting) collecting = &title_text;
        if (in_metadata && name == "creator" && author.empty() && !collecting) collecting = &author_text;
        if (name == "item") {
            const std::string id(xml::attribute(attrs, "id"));
            // Items without an id cannot be referred to and are skipped; for a repeated id the
            // first stands. As no empty id is stored, looking up an absent toc id later finds
            // nothing.
            if (!id.empty() && !manifest.count(id))
                manifest[id] = {std::string(xml::attribute(attrs, "href")),
                                std::string(xml::attribute(attrs, "media-type")),
                                std::string(xml::attribute(attrs, "properties"))};
        }
        if (name == "spine") toc = xml::attribute(attrs, "toc");
        if (name == "itemref") spine.emplace_back(xml::attribute(attrs, "idref"));
    }
    void end(std::string_view name) override {
        if (name == "metadata") in_metadata = false;
        if ((name == "title" && collecting == &title_text) || (name == "creator" && collecting == &author_text)) {
            // The target is picked by where `collecting` points, so this must come before the
            // pointer is cleared.
            std::string& into = collecting == &title_text ? title : author;
            into = fold(*collecting);
            collecting = nullptr;
        }
    }
    void text(std::string_view s) override {
        // The parser may hand over an element's text in pieces, hence the append. The length is
        // tested before it, so the last piece may run past 4096 bytes.
        if (collecting && collecting->size() < 4096) collecting->append(s);
    }
    // A blank is only remembered, and written when another character follows. So leading and
    // trailing blanks vanish and runs shrink to one: "  The \n End " gives "The End".
    static std::string fold(std::string_view s) {
        std::string out;
        bool space = false;
        for (char c : s) {
            if (xml::is_space(c)) {
                space = !out.empty();
                continue;
            }
            if (space) out += ' ';
            space = false;
            out += c;
        }
        return out;
    }
};

// Table of contents: the first title given for each document, in order.
struct Toc : xml::Handler {
    // Must be set before parsing, as add() resolves against it; the reset() of Nav and Ncx leaves
    // it alone for that reason.
    std::string base;                       // folder of the file the hrefs are relative to
    std::map<std::string, std::string> titles;
    void add(std::string_view href, std::string_view title) {
        // Paths come back without fragments, so "ch1.xhtml#a" and "ch1.xhtml#b" are the same key
        // and the first title, usually the chapter's own heading, is kept.
        const std::string path = resolve(base, href);
        const std::string t = Opf::fold(title);
        if (!path.empty() && !t.empty() && !titles.count(path)) titles[path] = t;
    }
};

// EPUB 3: <nav epub:type="toc"> (else the first <nav>), its <a href>s.
struct Nav : Toc {
    // Counts nested navs, so that the end of an inner one does not close the chosen one: 1, 2, 1,
    // then 0 at its own end.
    int nav_depth = 0;     // inside the chosen nav
    bool done = false, typed_seen = false;
    std::string href, label;
    bool in_a = false;
    std::map<std::string, std::string> untyped;   // from the first nav, when none is typed toc
    bool in_untyped = false;
    void reset() override {
        titles.clear();
        untyped.clear();
        nav_depth = 0;
        done = typed_seen = in_a = in_untyped = false;
    }
    // A word of a blank-separated list (epub:type, properties).
    static bool has_word(std::string_view list, std::string_view word) {
        // Compares whole words, so "toc" is found in "toc landmarks" but not in "tocs".
        std::size_t at = 0;
        while (at < list.size()) {
            std::size_t sp = list.find_first_of(" \t\n", at);
            if (sp == std::string_view::npos) sp = list.size();
            if (list.substr(at, sp - at) == word) return true;
            at = sp + 1;
        }
        return false;
    }
    void start(std::string_view name, const char** attrs) override {
        if (name == "nav") {
            // Three cases: a nav inside the chosen one only deepens the count; a typed toc is
            // chosen even after an untyped nav was read; an untyped one is chosen only while no
            // earlier one has given titles. Links in other navs are ignored because nav_depth
            // stays 0.
            if (nav_depth > 0) {
                ++nav_depth;
            } else if (!done && has_word(xml::attribute(attrs, "type"), "toc")) {
                nav_depth = 1;
                in_untyped = false;
                titles.clear();
            } else if (!done && !typed_seen && untyped.empty()) {
                nav_depth = 1;
                in_untyped = true;
            }
            return;
        }
        if (nav_depth > 0 && name == "a") {
            in_a = true;
            href = xml::attribute(attrs, "href");
            label.clear();
        }
    }
    void end(std::string_view name) override {
        if (name == "nav" && nav_depth > 0) {
            if (--nav_depth == 0) {
                if (in_untyped) {
                    // The fallback's titles are put aside, leaving `titles` empty for a typed toc
                    // that may still follow.
                    untyped.swap(titles);
                    titles.clear();
                } else {
                    done = typed_seen = true;
                }
            }
            return;
        }
        if (name == "a" && in_a) {
            in_a = false;
            add(href, label);
        }
    }
    void text(std::string_view s) override {
        if (in_a && label.size() < 4096) label.append(s);
    }
    // To be called once after the parse, before `titles` is read. A typed toc without usable links
    // leaves `titles` empty here, and read_package() then turns to the NCX.
    void result() {
        if (!typed_seen) titles.swap(untyped);
    }
};

// EPUB 2: navPoint's navLabel/text and content@src.
struct Ncx : Toc {
    // A stack, since navPoints nest: inside "Part I" its child pushes its own label, and content
    // takes the innermost one. After the child ends, "Part I" is on top again.
    std::vector<std::string> labels;   // of the open navPoints
    bool in_text = false, in_label = false;
    void reset() override {
        titles.clear();
        labels.clear();
        in_text = in_label = false;
    }
    void start(std::string_view name, const char** attrs) override {
        // `content` uses the label gathered so far, which works because an NCX puts navLabel
        // before content. Requiring in_label keeps out text elements elsewhere, such as the one in
        // docTitle.
        if (name == "navPoint") labels.emplace_back();
        else if (name == "navLabel") in_label = true;
        else if (name == "text" && in_label) in_text = true;
        else if (name == "content" && !labels.empty()) add(xml::attribute(attrs, "src"), labels.back());
    }
    void end(std::string_view name) override {
        if (name == "navPoint" && !labels.empty()) labels.pop_back();
        else if (name == "navLabel") in_label = false;
        else if (name == "text") in_text = false;
    }
    void text(std::string_view s) override {
        if (in_text && !labels.empty() && labels.back().size() < 4096) labels.back().append(s);
    }
};

bool read_entry(zip::Archive& archive, const std::string& path, std::string& out, std::string& message) {
    const zip::Entry* e = archive.find(path);
    if (!e) {
        message = "the book has no '" + path + "'";
        return false;
    }
    return archive.read(*e, out, message);
}

// Reading comes first and stops the chain on failure, so `message` tells of the step that failed.
// `h` may be partly filled when this returns false.
bool parse_entry(zip::Archive& archive, const std::string& path, xml::Handler& h, std::string& message) {
    std::string doc;
    return read_entry(archive, path, doc, message) && xml::parse(doc, h, "'" + path + "'", message);
}

}  // namespace

// Checks run from the outside in, so the message names the real reason: first the kind of archive,
// then locks, then container, package and spine. On false, `package` may already hold a title and
// author and must not be used.
bool read_package(zip::Archive& archive, Package& package, std::string& message) {
    package = Package{};
    // The mimetype entry, where there is one, says what the archive is.
    if (const zip::Entry* m = archive.find("mimetype")) {
        std::string type;
        if (!archive.read(*m, type, message, 1024)) return false;
        // Trimmed, so that a line end after the type does not refuse the book.
        if (trim(type) != "application/epub+zip") {
            message = "it is a ZIP archive but not an EPUB (its mimetype is not application/epub+zip)";
            return false;
        }
    }
    if (archive.find("META-INF/rights.xml")) {
        message = "the book is locked (DRM): it cannot be read";
        return false;
    }
    if (archive.find("META-INF/encryption.xml")) {
        Encryption enc;
        std::string ignored;
        // An encryption.xml that cannot be read counts as a lock too, since it cannot be shown
        // that only fonts are encrypted.
        if (!parse_entry(archive, "META-INF/encryption.xml", enc, ignored) || enc.locks) {
            message = "the book is locked (DRM): it cannot be read";
            return false;
        }
    }
    Container container;
    // Asked for here, before parse_entry(), so the user is told that this is no EPUB rather than
    // that an entry is missing.
    if (!archive.find("META-INF/container.xml")) {
        message = "it is not an EPUB (it has no META-INF/container.xml)";
        return false;
    }
    if (!parse_entry(archive, "META-INF/container.xml", container, message)) return false;
    // The path counts from the archive's root, hence the empty base. The result is empty both when
    // no rootfile was accepted and when its path climbs out of the archive.
    const std::string opf_path = resolve("", container.package);
    if (opf_path.empty()) {
        message = "its META-INF/container.xml names no package file";
        return false;
    }
    Opf opf;
    if (!parse_entry(archive, opf_path, opf, message)) return false;
    // Manifest references are relative to the package file's folder: for "OEBPS/content.opf" that
    // is "OEBPS/".
    const std::string base = folder_of(opf_path);
    package.title = opf.title;
    package.author = opf.author;

    // The table of contents: the navigation document, else the NCX; a
    // broken one leaves the chapters untitled, not the book unread.
    std::map<std::string, std::string> titles;
    std::string nav_path, ncx_path;
    for (const auto& [id, item] : opf.manifest)
        if (nav_path.empty() && Nav::has_word(item.properties, "nav")) nav_path = resolve(base, item.href);
    if (auto it = opf.manifest.find(opf.toc); it != opf.manifest.end()) ncx_path = resolve(base, it->second.href);
    // A spine may name no NCX, or name an id the manifest lacks; the media type then finds it.
    if (ncx_path.empty())
        for (const auto& [id, item] : opf.manifest)
            if (item.type == "application/x-dtbncx+xml") ncx_path = resolve(base, item.href);
    std::string ignored;
    if (!nav_path.empty()) {
        Nav nav;
        // Links in the navigation document are relative to its own folder, which need not be the
        // package's.
        nav.base = folder_of(nav_path);
        if (parse_entry(archive, nav_path, nav, ignored)) {
            nav.result();
            titles = nav.titles;
        }
    }
    if (titles.empty() && !ncx_path.empty()) {
        Ncx ncx;
        ncx.base = folder_of(ncx_path);
        if (parse_entry(archive, ncx_path, ncx, ignored)) titles = ncx.titles;
    }

    // Spine entries that the manifest lacks or whose path does not resolve are skipped. Whether
    // the archive holds the document is not tested here, so a missing one is reported when it is
    // opened.
    for (const std::string& idref : opf.spine) {
        const auto it = opf.manifest.find(idref);
        if (it == opf.manifest.end()) continue;
        const std::string path = resolve(base, it->second.href);
        if (path.empty()) continue;
        Package::Item item{path, {}};
        if (auto t = titles.find(path); t != titles.end()) item.title = t->second;
        package.spine.push_back(std::move(item));
    }
    if (package.spine.empty()) {
        message = "its package file '" + opf_path + "' lists no chapters";
        return false;
    }
    return true;
}

bool document_text(zip::Archive& archive, const std::string& path, std::string& out, std::string& message) {
    std::string doc;
    if (!read_entry(archive, path, doc, message)) return false;
    return xhtml_to_text(doc, out, "'" + path + "'", message);
}

bool read_epub(const std::string& dir, const std::string& name, Book& book, std::string& message) {
    zip::Archive archive;
    Package package;
    std::string why;
    // The right side runs only when the archive opened, and `why` holds the reason of whichever
    // step failed. `book` is assigned only below, so a failure leaves the caller's book as it was.
    if (!archive.open_file(dir, name, why) || !read_package(archive, package, why)) {
        message = "cannot read the EPUB '" + name + "': " + why;
        return false;
    }
    book = Book{};
    book.folder = dir;
    book.archive = name;
    book.encoding = con::TextEncoding::utf8;
    book.title_lines = title_box(package.title.empty() ? name : package.title, package.author, book.encoding);
    // Untitled chapters are titled from their text while a budget of
    // unpacked bytes lasts, so that no book (a thousand spine entries of one
    // large document) keeps the opening busy; past it, by their file names.
    std::uint64_t budget = kTitleBudget;
    for (const Package::Item& item : package.spine) {
        Chapter c;
        c.encoding = con::TextEncoding::utf8;
        c.source.kind = ChapterSource::Kind::epub_document;
        c.source.file = item.path;
        std::string title = item.title;
        if (title.empty()) {
            // The document's first line of text; an unreadable one is told
            // when it is opened.
            std::string text, ignored;
            const zip::Entry* e = archive.find(item.path);
            // The size is charged before unpacking, whether or not the text can be read. A
            // document too big for the rest is skipped without charge, so smaller ones may still
            // fit: with sizes of 20, 20 and 5 MiB, the first leaves 12, the second is skipped and
            // the third leaves 7.
            const bool affordable = e && e->size <= budget;
            if (affordable) budget -= e->size;
            if (affordable && document_text(archive, item.path, text, ignored)) {
                std::string_view t = text;
                // Takes lines until one is not blank; a last line without '\n' empties `t` and so
                // ends the loop.
                while (!t.empty() && title.empty()) {
                    const std::size_t eol = t.find('\n');
                    title = std::string(trim(t.substr(0, eol)));
                    t = eol == std::string_view::npos ? std::string_view{} : t.substr(eol + 1);
                }
            }
            // "OEBPS/ch1.xhtml" gives "ch1.xhtml". Without a '/', rfind() gives npos, npos + 1
            // wraps to 0 and the whole path is kept.
            if (title.empty()) title = item.path.substr(item.path.rfind('/') + 1);
        }
        c.title = cut_title(title, kChapterTitleWidth, c.encoding);
        book.chapters.push_back(std::move(c));
    }
    return true;
}

bool document_text(const std::string& dir, const std::string& name, const std::string& path, std::string& out,
                   std::string& message) {
    // The archive is opened anew for each call, so a chapter needs no more than folder, file name
    // and entry path, and nothing stays open between chapters.
    zip::Archive archive;
    std::string why;
    if (!archive.open_file(dir, name, why) || !document_text(archive, path, out, why)) {
        message = "cannot read the EPUB '" + name + "': " + why;
        return false;
    }
    return true;
}

}  // namespace vermo::books::epub
