// Stands in for libFuzzer where the compiler has none: feeds each named file or folder to the target once.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    // Sorts the paths and drops repeats, so the order does not hang on how a folder is listed.
    std::set<std::filesystem::path> inputs;
    for (const char* argument : std::span(argv + 1, argv + argc)) {
        if (std::filesystem::is_directory(argument)) {
            inputs.insert(std::filesystem::directory_iterator(argument), {});
        } else if (std::filesystem::is_regular_file(argument)) {
            inputs.insert(argument);
        }
    }
    for (const auto& path : inputs) {
        // Flushed before the run, so that after a crash the last name shown is the input that
        // caused it.
        std::cout << path.filename().string() << std::endl;
        std::ifstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> input(std::istreambuf_iterator<char>(file), {});
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    // Without input the run fails, so that a wrong path does not pass for a success.
    if (inputs.empty()) std::cerr << "There is no input to replay.\n";
    return inputs.empty() ? 1 : 0;
}
