#include "support/key_pair_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <utility>

#include "support/library.hpp"

namespace sample {
namespace {

constexpr mode_t owner_only = S_IRUSR | S_IWUSR;

std::string file_name(int port) {
    return "keypair_" + std::to_string(port) + ".txt";
}

bool write_and_close(int file, const std::string& text) {
    // A file that was there already has kept its former mode.
    const bool written =
        fchmod(file, owner_only) == 0 && std::cmp_equal(write(file, text.data(), text.size()), text.size());
    return close(file) == 0 && written;
}

} // namespace

std::string read_key_pair(int port) {
    const std::string name = file_name(port);
    std::FILE* file = std::fopen(name.c_str(), "r");
    if (!file) {
        std::printf("Could not open file '%s' for reading keypair\n", name.c_str());
        return {};
    }
    std::array<char, 512> line{};
    const bool has_line = std::fgets(line.data(), line.size(), file) != nullptr;
    std::fclose(file);
    if (!has_line) {
        std::printf("Error reading keypair from file '%s'.\n", name.c_str());
        return {};
    }
    std::printf("Read keypair from file '%s'.\n", name.c_str());
    return line.data();
}

bool save_key_pair(uint64_t server, int port) {
    char* text = nullptr;
    if (failed_with_text(zvxserver_getVirtualServerKeyPair(server, &text), "Error querying keyPair: %s\n\n"))
        return false;
    const std::string key_pair = take_text(text);

    const std::string name = file_name(port);
    const int file = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, owner_only);
    if (file < 0) {
        std::printf("Could not open file '%s' for writing keypair\n", name.c_str());
        return false;
    }
    if (!write_and_close(file, key_pair)) {
        std::printf("Error writing keypair to file '%s'.\n", name.c_str());
        return false;
    }
    std::printf("Wrote keypair to file '%s'.\n", name.c_str());
    return true;
}

} // namespace sample
