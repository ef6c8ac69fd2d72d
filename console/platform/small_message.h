#pragma once
// What a host shows instead of the screen while its window is smaller than
// 80 x 25: the lines of the programs' message for a window `cols` wide,
// to be centred.
#include <cstdio>
#include <string>
#include <vector>

namespace con {

inline std::vector<std::string> small_window_message(const char* window, int cols, int rows) {
    char size[48];
    std::snprintf(size, sizeof size, "to at least 80 x 25 (now %d x %d)", cols, rows);
    const std::string ask = std::string("Please enlarge the ") + window;
    std::vector<std::string> texts;
    if (static_cast<int>(ask.size() + 1 + std::char_traits<char>::length(size)) <= cols) {
        texts = {ask + " " + size};
    } else {
        texts = {ask, size};
    }
    texts.push_back("Ctrl-C ends the program");
    return texts;
}

}  // namespace con
