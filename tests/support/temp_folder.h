/*
 * Makes a uniquely named folder on construction, lets a test put files and links in it, and
 * deletes the whole tree on destruction.
 */
#pragma once
// A temporary folder for a test's files, removed with everything in it
// when the test ends.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace book {

class Folder {
public:
    Folder() {
        char tmpl[] = "/tmp/vermo-test-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        EXPECT_NE(made, nullptr);
        // EXPECT_NE doesn't stop the constructor; an empty path here would make later writes aim
        // at the root folder.
        path_ = made ? made : "/nonexistent";
    }
    ~Folder() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec, which is ignored, instead
        // of throwing from the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path_ + "/" + name, std::ios::binary);
        out << bytes;
    }
    void symlink(const std::string& name, const std::string& target) const {
        EXPECT_EQ(::symlink(target.c_str(), (path_ + "/" + name).c_str()), 0);
    }

private:
    std::string path_;
};

}  // namespace book
