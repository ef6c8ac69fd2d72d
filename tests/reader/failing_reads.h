#pragma once
// A bad place in a file, for the tests of reads that fail after the open:
// while a FailingReads lives, every read of that file from `offset` on
// fails with EIO (a read that starts before it gives the bytes up to it),
// as a disc's bad block does.  Other files read as ever.
#include <cstdint>
#include <string>

namespace book {

class FailingReads {
public:
    FailingReads(const std::string& path, std::uint64_t offset);
    ~FailingReads();
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;
};

}  // namespace book
