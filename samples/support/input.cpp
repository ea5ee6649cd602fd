#include "support/input.hpp"

#include <array>
#include <cinttypes>
#include <cstdio>

namespace sample {

void discard_line() {
    int character = 0;
    while (character != '\n' && character != EOF) character = std::getchar();
}

std::optional<uint64_t> read_number(const std::string& prompt, uint64_t largest) {
    std::fputs(prompt.c_str(), stdout);
    uint64_t number = 0;
    const bool valid = std::scanf("%" SCNu64, &number) == 1 && number <= largest;
    discard_line();
    if (valid) return number;
    std::printf("Invalid input. Please enter a number.\n\n");
    return {};
}

std::string read_name() {
    std::printf("\nEnter name: ");
    std::array<char, 512> line{};
    std::string name = std::fgets(line.data(), line.size(), stdin) ? line.data() : "";
    if (name.ends_with('\n')) {
        name.pop_back();
    } else {
        discard_line(); // Or the rest of a long name would be taken for commands.
    }
    return name;
}

} // namespace sample
