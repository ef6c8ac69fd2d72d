#pragma once
// Strings of a fixed capacity, as the reader's variables are: code page 437
// bytes, stored in place, and an assignment of a longer value keeps only its
// first characters.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vermo {

template <std::size_t N>
class Bounded {
    static_assert(N > 0 && N <= 255, "a bounded string holds 1 to 255 characters");

public:
    Bounded() = default;
    Bounded(std::string_view s) { assign(s); }
    Bounded& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    template <std::size_t M>
    Bounded& operator=(const Bounded<M>& other) {
        assign(other.view());
        return *this;
    }

    static constexpr std::size_t capacity() { return N; }
    std::size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    std::string_view view() const { return {data_, len_}; }
    operator std::string_view() const { return view(); }
    char operator[](std::size_t i) const { return data_[i]; }

    void assign(std::string_view s) {
        len_ = static_cast<std::uint8_t>(s.size() < N ? s.size() : N);
        for (std::size_t i = 0; i < len_; ++i) data_[i] = s[i];
    }
    // Adds a character at the end; at capacity nothing changes.
    void append(char c) {
        if (len_ < N) data_[len_++] = c;
    }
    // Puts a character in front; at capacity the last character drops off,
    // since only the first N characters of the result are kept.
    void prepend(char c) {
        std::size_t keep = len_ < N ? len_ : N - 1;
        for (std::size_t i = keep; i > 0; --i) data_[i] = data_[i - 1];
        data_[0] = c;
        len_ = static_cast<std::uint8_t>(keep + 1);
    }
    // Room for a line reader to fill: the bytes, then set_size().
    char* buffer() { return data_; }
    void set_size(std::size_t n) { len_ = static_cast<std::uint8_t>(n < N ? n : N); }

    bool operator==(std::string_view s) const { return view() == s; }

private:
    char data_[N] = {};
    std::uint8_t len_ = 0;
};

}  // namespace vermo
