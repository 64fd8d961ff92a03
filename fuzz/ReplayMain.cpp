// A fuzz target without the fuzzing engine: runs the target once over each input it is given, so that the
// main build compiles every target with g++ and the test run replays its seeds (and any kept findings) under
// the sanitizers. The fuzzing engine itself is linked only by scripts/fuzz.sh's clang build.
//   <target> <file or folder>...   replays every regular file named, and every regular file of a folder
//   (sorted) TARNLOW_FUZZ_SEEDS=<folder> <target>   writes the target's seeds there and ends (the target's
//   own start does it)
// Ends with 1 when it found nothing to replay, so a lost seed folder cannot pass unnoticed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace ReplayMain
{

namespace fs = std::filesystem;

std::vector<fs::path> inputsOf(const fs::path& named)
{
    std::error_code error;
    if (fs::is_regular_file(named, error))
        return {named};
    std::vector<fs::path> files;
    if (fs::is_directory(named, error))
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(named, error))
        {
            if (entry.is_regular_file(error))
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
    }
    return files;
}

} // namespace ReplayMain

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    for (int i = 1; i < argc; ++i)
    {
        for (const std::filesystem::path& file : ReplayMain::inputsOf(argv[i]))
        {
            std::ifstream stream(file, std::ios::binary);
            if (!stream)
            {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 1;
            }
            const std::vector<char> bytes{std::istreambuf_iterator<char>(stream),
                                          std::istreambuf_iterator<char>()};
            // An empty input is passed as libFuzzer passes it: a valid pointer and no bytes.
            static const std::uint8_t none = 0;
            LLVMFuzzerTestOneInput(
                bytes.empty() ? &none : reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return replayed > 0 ? 0 : 1;
}
