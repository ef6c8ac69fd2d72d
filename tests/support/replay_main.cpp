// Outside a fuzzing build each target is linked with this main instead of
// libFuzzer's: it runs the target once on every file it is given (or on
// every file in the folders it is given), so the seeds and the inputs kept
// from earlier faults are checked by every build, with any compiler.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int run_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", p.c_str());
        return 1;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int failures = 0, inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (!std::filesystem::is_directory(arg)) {
            failures += run_file(arg);
            ++inputs;
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(arg)) {
            if (!entry.is_regular_file()) continue;
            failures += run_file(entry.path());
            ++inputs;
        }
    }
    std::printf("%d inputs run\n", inputs);
    if (inputs == 0) {
        std::fputs("no inputs given\n", stderr);
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
