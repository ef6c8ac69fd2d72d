// The Windows host's files and printer, on Windows (under wine in ./test):
// names reach CreateFileW as UTF-16, device names and folders never open as
// a book's file, PRINTER.TXT gets the job as UTF-8 and is written only when
// it is a regular file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "console/files/host_files.h"
#include "console/windows/printer.h"
#include "console/windows/wide_text.h"

namespace {

using namespace con;

// A fresh folder under the temporary one, the current folder meanwhile.
class InFolder : public ::testing::Test {
protected:
    // The folder is both dir_, for the helpers that build full paths, and the current folder,
    // where the printer test expects PRINTER.TXT to appear.
    void SetUp() override {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        wchar_t name[MAX_PATH];
        // With 0 as its number, GetTempFileNameW picks an unused name and creates an empty file
        // under it. That file has to go before a folder can take the name.
        GetTempFileNameW(tmp, L"pcp", 0, name);
        DeleteFileW(name);
        ASSERT_TRUE(CreateDirectoryW(name, nullptr));
        dir_ = windows::to_utf8(name);
        // The old folder is saved before the switch, so that TearDown can go back to it.
        GetCurrentDirectoryW(MAX_PATH, before_);
        SetCurrentDirectoryW(name);
    }
    // The process leaves the folder first, because Windows does not remove a folder that is some
    // process's current one. The quotes in the command keep a path with spaces in one piece.
    void TearDown() override {
        SetCurrentDirectoryW(before_);
        std::wstring cmd = L"cmd /c rmdir /s /q \"" + windows::to_wide(dir_) + L"\"";
        _wsystem(cmd.c_str());
    }
    // Replaces a file that already exists. The name may include a subfolder, which must exist by
    // then.
    void write(const std::string& name, const std::string& bytes) const {
        HANDLE h = CreateFileW(windows::to_wide(dir_ + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        CloseHandle(h);
    }
    // A file that cannot be opened reads as an empty string, and at most 65536 bytes are returned;
    // the buffer is cut to the count that ReadFile reports.
    std::string read(const std::string& name) const {
        HANDLE h = CreateFileW(windows::to_wide(dir_ + "\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return {};
        std::string out(1 << 16, '\0');
        DWORD got = 0;
        ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr);
        CloseHandle(h);
        out.resize(got);
        return out;
    }
    std::string dir_;
    wchar_t before_[MAX_PATH];
};

TEST_F(InFolder, AFileWithAUtf8NameOpensAndReadsAtAnOffset) {
    write("caf\xC3\xA9.txt", "0123456789");
    host_files::Handle h = host_files::open_regular(dir_, "caf\xC3\xA9.txt");
    ASSERT_NE(h, host_files::kNone);
    unsigned char buf[8] = {};
    int error = 0;
    // Ten bytes read from offset 6 leave exactly four, "6789". Offset 10 is the end of the file,
    // which gives 0 bytes.
    EXPECT_EQ(host_files::read_at(h, buf, 4, 6, &error), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "6789");
    EXPECT_EQ(host_files::read_at(h, buf, 4, 10, &error), 0);
    host_files::close(h);
    bool listed = false;
    for (const std::string& e : host_files::entries(dir_)) listed = listed || e == "caf\xC3\xA9.txt";
    EXPECT_TRUE(listed);
}

// A PC book's BOOK.CFG names its files in code page 437.
TEST_F(InFolder, ACodePage437NameFindsTheFileOfItsCharacters) {
    write("CAF\xC3\x89.TXT", "PC");
    // Byte 0x90 is É in code page 437, while the file on disk was made with the UTF-8 form C3 89.
    // The lone byte is not valid UTF-8, so the name can only match by way of the code page.
    host_files::Handle h = host_files::open_regular(dir_, "CAF\x90.TXT");
    ASSERT_NE(h, host_files::kNone);
    host_files::close(h);
}

TEST_F(InFolder, DevicesFoldersAndOtherFoldersNeverOpen) {
    write("real.txt", "x");
    // The subfolder and its file really exist, so the refusals below cannot come from a missing
    // file.
    CreateDirectoryW(windows::to_wide(dir_ + "\\sub").c_str(), nullptr);
    write("sub\\inner.txt", "y");
    for (const char* name : {"NUL", "con", "CON.txt", "aux.cfg", "COM1", "lpt9.txt", "sub", "sub\\inner.txt",
                             "sub/inner.txt", "..\\real.txt", "C:real.txt", "real.txt:stream", "CONIN$"})
        EXPECT_EQ(host_files::open_regular(dir_, name), host_files::kNone) << name;
    // The plain name still opens, which shows that the folder itself is not what was refused.
    host_files::Handle h = host_files::open_regular(dir_, "real.txt");
    EXPECT_NE(h, host_files::kNone);
    host_files::close(h);
}

TEST_F(InFolder, AFolderThatCannotBeListedSaysWhyInWindowsWords) {
    int error = 0;
    EXPECT_TRUE(host_files::folder_lists(dir_, &error));
    EXPECT_FALSE(host_files::folder_lists(dir_ + "\\missing", &error));
    // The error is an errno value even on Windows, and describe_error takes that same value to
    // find the system's text.
    EXPECT_EQ(error, ENOENT);
    const std::string missing = host_files::describe_error(error);
    write("file.txt", "x");
    EXPECT_FALSE(host_files::folder_lists(dir_ + "\\file.txt", &error));
    EXPECT_EQ(error, ENOTDIR);
    const std::string not_folder = host_files::describe_error(error);
    // The system's messages, not the C library's.
    EXPECT_NE(missing, std::strerror(ENOENT));
    EXPECT_NE(not_folder, std::strerror(ENOTDIR));
    EXPECT_NE(missing, not_folder);
    // Windows system messages normally end in a line break, which must be gone from the text.
    EXPECT_FALSE(missing.empty() || missing.back() == '\n');
}

TEST_F(InFolder, APrintGoesToPrinterTxtAsUtf8) {
    windows::WindowsPrinter printer;
    ASSERT_TRUE(printer.open());
    // With no default printer here (wine has none), the job goes to the file.
    ASSERT_TRUE(printer.write("caf\x82 \xC9\xCD\xBB\r\n"));
    EXPECT_EQ(printer.end_job(), "");
    EXPECT_EQ(read("PRINTER.TXT"), "caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n");
    // A second job on the same printer object, without another open(), is added after the first
    // instead of replacing it.
    ASSERT_TRUE(printer.write("2\r\n"));
    EXPECT_EQ(printer.end_job(), "");
    EXPECT_EQ(read("PRINTER.TXT"), "caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n2\r\n");
}

TEST_F(InFolder, APrinterTxtThatIsAFolderIsNotWritten) {
    // A folder takes the name before the job is printed. Only the result of end_job() is checked,
    // as that is where the reason is reported.
    CreateDirectoryW(windows::to_wide(dir_ + "\\PRINTER.TXT").c_str(), nullptr);
    windows::WindowsPrinter printer;
    printer.open();
    printer.write("x\r\n");
    EXPECT_EQ(printer.end_job(), "PRINTER.TXT is not a regular file");
}

}  // namespace
