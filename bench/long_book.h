// What the book benchmarks share: a long text book of "CHAPTER N." headings
// written to a file, and the time since a moment.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A book of about `bytes` at `path`: a "Title:"/"Author:" front, 2,000
// chapters headed "CHAPTER N." with a title line, and prose lines with a
// blank line after every `paragraph_lines`-th (from the first); the bytes
// written.
inline std::uint64_t write_long_book(const std::string& path, std::uint64_t bytes, int paragraph_lines) {
    std::ofstream out(path, std::ios::binary);
    out << "Title: A Long Book\nAuthor: Nobody In Particular\n\n\n";
    const std::string line = "The lamps were lit one by one along the river, and the fog came up to meet them.\n";
    const std::uint64_t per_chapter = bytes / 2000;
    std::uint64_t written = 0;
    for (int k = 1; written < bytes; ++k) {
        const std::string head = "\n\nCHAPTER " + std::to_string(k) + ".\nThe Part Where Things Happen\n\n";
        out << head;
        written += head.size();
        for (std::uint64_t in = 0, i = 0; in < per_chapter && written < bytes; ++i) {
            out << line;
            written += line.size();
            in += line.size();
            if (i % static_cast<std::uint64_t>(paragraph_lines) == 0) {
                out << '\n';
                ++written;
                if (paragraph_lines == 1) ++in;
            }
        }
    }
    return written;
}
