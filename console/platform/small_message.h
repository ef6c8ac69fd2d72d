#pragma once
// What a host shows instead of the screen while its window is smaller than
// 80 x 25: the programs' message for a window `cols` x `rows`, its lines
// centred and cut to the window's width.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace con {

struct MessageLine {
    int row, col;       // 0-based, in the window
    std::string text;   // ASCII
};

inline std::vector<MessageLine> small_window_message(const char* window, int cols, int rows) {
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
    std::vector<MessageLine> lines;
    int row = std::max(0, (rows - static_cast<int>(texts.size())) / 2);
    for (std::string& text : texts) {
        text.resize(std::min(text.size(), static_cast<std::size_t>(std::max(cols, 0))));
        const int col = std::max(0, (cols - static_cast<int>(text.size())) / 2);
        lines.push_back({row++, col, std::move(text)});
    }
    return lines;
}

}  // namespace con
