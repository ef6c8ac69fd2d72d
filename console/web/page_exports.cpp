// What the page calls in the program's module, at once, from its event
// handlers (never while they would have to wait): the key mapping, so
// that a key event is known to be one of the programs' keys before the
// browser acts on it.  The page writes the text into the buffer first.
#include <emscripten.h>

#include <array>
#include <cstring>

#include "console/keys/key_buffer.h"
#include "console/web/key_map.h"

namespace {

std::array<char, 4 * con::KeyBuffer::kPasteKeys + 1> g_text{};   // UTF-8, NUL-ended
std::array<int, con::KeyBuffer::kPasteKeys> g_keys{};

// A key as the page queues it: from bit 10 a character beyond code page
// 437, bit 8 extended, then the code; -1 none.
int encode(con::KeyCode k) {
    if (k.empty()) return -1;
    return static_cast<int>(k.text << 10) | (k.extended() ? 1 << 8 : 0) | k.code;
}

std::string_view text() { return {g_text.data(), strnlen(g_text.data(), g_text.size())}; }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* web_text_buffer() { return g_text.data(); }
EMSCRIPTEN_KEEPALIVE int web_text_capacity() { return static_cast<int>(g_text.size()); }

// The keydown whose `key` is in the buffer, with the page's modifier flags.
EMSCRIPTEN_KEEPALIVE int web_key(unsigned modifiers) { return encode(con::web::browser_key(text(), modifiers)); }

// The pasted text in the buffer as keys in web_pasted(); returns how many.
EMSCRIPTEN_KEEPALIVE int web_paste() {
    auto keys = con::web::pasted_keys(text(), g_keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) g_keys[i] = encode(keys[i]);
    return static_cast<int>(keys.size());
}
EMSCRIPTEN_KEEPALIVE const int* web_pasted() { return g_keys.data(); }

}
