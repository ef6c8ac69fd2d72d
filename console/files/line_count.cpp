// Counting a chapter's lines from the read position to its end, in parts
// side by side on the machine's cores: each part another InFile over the
// same open file, from a line's start to the next part's.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "console/files.h"
#include "console/files/host_files.h"
#include "console/files/line_scan.h"

namespace con {

using line_scan::kEndOfFile;
using line_scan::kLF;

namespace {

// Runs work(i) for each part i, the parts after the first on threads of
// their own (the page has none: one after another there), the first on
// this one.
template <typename Work>
void each_part(std::size_t parts, Work&& work) {
#if defined(__EMSCRIPTEN__)
    for (std::size_t i = 0; i < parts; ++i) work(i);
#else
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < parts; ++i) threads.emplace_back(work, i);
    work(0);
    for (std::thread& t : threads) t.join();
#endif
}

}  // namespace

InFile::InFile(const InFile& whole, std::uint64_t from, std::uint64_t to)
    : fd_(whole.fd_), source_(whole.source_), owns_fd_(false), limit_(to), error_at_(whole.error_at_),
      encoding_(whole.encoding_), row_width_(whole.row_width_), cells_(whole.cells_), text_start_(whole.text_start_),
      buf_start_(from) {}

std::uint64_t InFile::line_start_after(std::uint64_t at) {
    unsigned char block[4096];
    int error = 0;
    for (int k = 0; k < 16; ++k) {
        const long long n = read_raw(block, sizeof block, at, &error);
        if (n <= 0) return 0;
        const void* lf = std::memchr(block, kLF, static_cast<std::size_t>(n));
        if (lf) return at + static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - block) + 1;
        at += static_cast<std::uint64_t>(n);
    }
    return 0;   // no LF near: the part goes on
}

// Found by reads, as every host can make them: a byte at an offset or none.
std::uint64_t InFile::file_size() {
    if (source_ && source_->known_size() != UINT64_MAX) return source_->known_size();
    unsigned char b;
    int error = 0;
    const auto has = [&](std::uint64_t at) { return read_raw(&b, 1, at, &error) == 1; };
    if (!has(0)) return 0;
    std::uint64_t lo = 0, hi = 1;   // has(lo), and hi is to be tried
    while (has(hi)) {
        lo = hi;
        hi *= 2;
    }
    while (hi - lo > 1) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        (has(mid) ? lo : hi) = mid;
    }
    return lo + 1;
}

std::uint64_t InFile::count_part(bool* ended) {
    constexpr std::uint64_t kStep = 1 << 20;
    std::uint64_t rows = 0;
    for (;;) {
        const std::uint64_t got = skip_lines(kStep);
        rows += got;
        if (got < kStep) break;
    }
    *ended = peek_byte() == kEndOfFile || tell() >= error_at_;
    return rows;
}

std::uint64_t InFile::count_and_mark(std::uint64_t first, std::uint64_t every, std::vector<std::uint64_t>* marks,
                                     bool* ended) {
    std::uint64_t rows = skip_lines(first);
    if (rows == first) {
        while (!at_end()) {
            marks->push_back(tell());
            const std::uint64_t got = skip_lines(every);
            rows += got;
            if (got < every) break;
        }
    }
    *ended = peek_byte() == kEndOfFile || tell() >= error_at_;
    return rows;
}

void InFile::mark_part(std::uint64_t rows, std::uint64_t first, std::uint64_t every, std::vector<std::uint64_t>* marks) {
    if (first >= rows) return;
    skip_lines(first);
    marks->push_back(tell());
    for (std::uint64_t k = first + every; k < rows; k += every) {
        skip_lines(every);
        marks->push_back(tell());
    }
}

std::uint64_t InFile::count_to_end(std::uint64_t first, std::uint64_t every, std::vector<std::uint64_t>* marks,
                                   [[maybe_unused]] std::uint64_t part_bytes) {
    if (!is_open() || every == 0) return 0;
    const std::uint64_t here = tell();
    // Parts of at least part_bytes each, a core each, every part from a
    // line's start to the next part's.  The first, whose lines' numbers are
    // known from the start, keeps its offsets as it counts; the others count
    // first and keep them in a second pass, so the first is twice as long.
    // On the page, one part: the count reads on from here as the viewer
    // does, and nothing further on (the page keeps the pieces around the
    // place read, and a read elsewhere of a file cut meanwhile would end it
    // there, before the lines the count has read).
    std::size_t parts = 1;
    std::uint64_t size = here;
#if !defined(__EMSCRIPTEN__)
    size = file_size();
    const std::uint64_t rest = size > here ? size - here : 0;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    parts = static_cast<std::size_t>(std::min<std::uint64_t>({rest / std::max<std::uint64_t>(part_bytes, 1) + 1, cores, 16}));
#endif
    std::vector<std::uint64_t> starts = {here};
    for (std::size_t i = 1; i < parts; ++i) {
        const std::uint64_t at = line_start_after(here + (size - here) * (i + 1) / (parts + 1));
        if (at > starts.back() && at < size) starts.push_back(at);
    }
    parts = starts.size();
    starts.push_back(~std::uint64_t{0});
    std::vector<std::unique_ptr<InFile>> part(parts);
    std::vector<std::uint64_t> rows(parts, 0);
    std::vector<char> ended(parts, 0);
    std::vector<std::vector<std::uint64_t>> found(parts);
    for (std::size_t i = 0; i < parts; ++i) {
        part[i].reset(i == 0 ? nullptr : new InFile(*this, starts[i], starts[i + 1]));
    }
    // The first part is this file's own, read on from here.
    auto in = [&](std::size_t i) -> InFile& { return i == 0 ? *this : *part[i]; };
    auto side_by_side = [&](auto&& work) { each_part(parts, work); };
    const std::uint64_t limit = limit_;
    if (parts > 1) limit_ = starts[1];
    // Reading from here to the part's end anew.
    const auto restart = [&](std::size_t i) {
        InFile& f = in(i);
        f.seek(starts[i]);
        f.eof_ = false;
        f.pos_ = f.len_ = 0;
        f.buf_start_ = starts[i];
    };
    side_by_side([&](std::size_t i) {
        restart(i);
        bool e = false;
        rows[i] = i == 0 ? count_and_mark(first, every, &found[0], &e) : in(i).count_part(&e);
        ended[i] = e;
    });
    // The parts after one that a byte 26 (or a failed read) ended are no
    // text; the numbers go on from part to part.
    std::size_t used = parts;
    for (std::size_t i = 0; i < parts; ++i)
        if (ended[i]) {
            used = i + 1;
            break;
        }
    std::vector<std::uint64_t> before(used, 0);
    for (std::size_t i = 1; i < used; ++i) before[i] = before[i - 1] + rows[i - 1];
    side_by_side([&](std::size_t i) {
        if (i == 0 || i >= used) return;
        const std::uint64_t f = before[i] <= first ? first - before[i] : (every - (before[i] - first) % every) % every;
        restart(i);
        in(i).mark_part(rows[i], f, every, &found[i]);
    });
    for (std::size_t i = 0; i < used; ++i) marks->insert(marks->end(), found[i].begin(), found[i].end());
    limit_ = limit;
    // A read that failed in a part ends the file there for the viewer too.
    int error = error_;
    for (std::size_t i = 1; i < used; ++i) {
        if (error == 0) error = part[i]->error_;
        error_at_ = std::min(error_at_, part[i]->error_at_);
    }
    seek(here);
    pos_ = len_ = 0;
    buf_start_ = std::max(here, text_start_);
    eof_ = false;
    error_ = error;
    return before[used - 1] + rows[used - 1];
}

// Each part from a line's start reads on past its end to finish its last
// line; the first from here.  A part stops once any part has found one.
bool InFile::any_line(const std::function<bool(std::string_view)>& test, [[maybe_unused]] std::uint64_t part_bytes) {
    if (fd_ == host_files::kNone) return false;
    const std::uint64_t here = tell();
    const std::uint64_t size = file_size();
    if (here >= size) return false;
    std::size_t parts = 1;
#if !defined(__EMSCRIPTEN__)
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    parts = static_cast<std::size_t>(
        std::min<std::uint64_t>({(size - here) / std::max<std::uint64_t>(part_bytes, 1) + 1, cores, 16}));
#endif
    std::vector<std::uint64_t> starts = {here};
    for (std::size_t i = 1; i < parts; ++i) {
        const std::uint64_t at = line_start_after(here + (size - here) * i / parts);
        if (at > starts.back() && at < size) starts.push_back(at);
    }
    parts = starts.size();
    starts.push_back(size);
    std::atomic<bool> found{false};
    const auto work = [&](std::size_t i) {
        constexpr std::size_t kBlock = 1 << 20;
        std::vector<unsigned char> buf(kBlock);
        const auto line = [&](std::size_t from, std::size_t to) {
            return test(std::string_view(reinterpret_cast<const char*>(buf.data()) + from, to - from));
        };
        std::uint64_t at = starts[i];   // the offset of buf[0]
        const std::uint64_t end = starts[i + 1];
        std::size_t have = 0;
        int error = 0;
        for (;;) {
            if (found.load(std::memory_order_relaxed)) return;
            const long long n = host_files::read_at(fd_, buf.data() + have, kBlock - have, at + have, &error);
            if (n < 0 || error != 0) {
                found = true;
                return;
            }
            have += static_cast<std::size_t>(n);
            std::size_t from = 0;
            for (;;) {
                if (at + from >= end) return;   // the next part's line
                const void* lf = std::memchr(buf.data() + from, kLF, have - from);
                if (lf == nullptr) break;
                const auto to = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - buf.data());
                if (line(from, to)) {
                    found = true;
                    return;
                }
                from = to + 1;
            }
            if (n == 0) {   // the physical end: the last line has no LF
                if (have > from && line(from, have)) found = true;
                return;
            }
            if (from == 0 && have == kBlock) {
                // A line longer than the block counts as found: the caller
                // looks at it itself.
                found = true;
                return;
            }
            std::memmove(buf.data(), buf.data() + from, have - from);
            at += from;
            have -= from;
        }
    };
    each_part(parts, work);
    return found.load();
}

}  // namespace con
