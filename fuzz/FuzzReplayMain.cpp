// Replays fuzz inputs without libFuzzer: every file named on the command line, or found in a
// folder named there, goes once through the target's LLVMFuzzerTestOneInput. Builds that are not
// fuzz builds link each fuzz target with this file, so the corpora (seeds and the inputs that once
// crashed) run as ordinary tests. A crash or a sanitizer report ends the process; the last
// "replaying" line names the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Replay(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::cout << "replaying " << path.string() << " (" << bytes.size() << " bytes)" << std::endl;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    int count = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path argument(argv[i]);
        if (std::filesystem::is_directory(argument))
        {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(argument))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files)
            {
                Replay(file);
                ++count;
            }
        }
        else if (std::filesystem::is_regular_file(argument))
        {
            Replay(argument);
            ++count;
        }
        else
        {
            std::cerr << "no such input: " << argument.string() << "\n";
            return 2;
        }
    }
    std::cout << count << " input(s) replayed without a fault\n";
    return count > 0 ? 0 : 2;
}
