// The version texts of the build.
#include <chrono>
#include <cstdio>

#include "base/build_settings.hpp"
#include "common/encryption/crypt.hpp"

namespace com::zentravox {
namespace {

/// The build number of a build that has no date.
constexpr std::uint64_t undated_build = 5680278000;

constexpr std::string_view scrambled_date_opening = "dmee";
constexpr std::string_view scrambled_date_closing = "df";
constexpr std::string_view scrambled_edition = "dmdplefd";

/// Only keeps texts from standing plainly in the binary, so a linear congruential sequence will do.
constexpr auto obfuscation_key = [] {
    std::array<std::uint8_t, 257> key{};
    std::uint32_t state = 0x5A17C0DE;
    for (std::uint8_t& byte : key) {
        state = state * 1664525 + 1013904223;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return key;
}();

} // namespace

std::string Crypt::getVersionString() {
    return std::string(build_settings::version.substr(0, build_settings::version.find(' ')));
}

std::string Crypt::getFullVersionString() {
    return std::string(build_settings::version);
}

std::uint64_t Crypt::getVersionNumber() {
    return build_settings::build_number;
}

std::string Crypt::getVersionPlatform() {
    return std::string(build_settings::platform);
}

std::string Crypt::getHumanReadableVersionNumber() {
    if (getVersionNumber() == undated_build) return {};
    const std::chrono::sys_seconds built{std::chrono::seconds(getVersionNumber())};
    const auto midnight = std::chrono::floor<std::chrono::days>(built);
    const std::chrono::year_month_day date(midnight);
    const std::chrono::hh_mm_ss time(built - midnight);

    std::array<char, 64> text;
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02u %02d:%02d:%02d", int{date.year()}, unsigned{date.month()},
                  unsigned{date.day()}, static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return text.data();
}

std::string Crypt::getFullHumanReadableVersionNumber() {
    return getVersionString() + unobfuscateString(scrambled_date_opening) + getHumanReadableVersionNumber() +
           unobfuscateString(scrambled_date_closing) + unobfuscateString(scrambled_edition);
}

std::string Crypt::getVerboseVersionString() {
    return "Zentravox Server " + getFullHumanReadableVersionNumber();
}

std::string Crypt::unobfuscateString(std::string_view text) {
    if (text.size() % 2 != 0 || text.size() / 2 > obfuscation_key.size()) return {};
    std::string plain;
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const int scrambled = 16 * (text[2 * i] - 'a') + (text[2 * i + 1] - 'a');
        const auto character = static_cast<char>(scrambled ^ obfuscation_key[i]);
        if (character == '\0') break;
        plain.push_back(character);
    }
    return plain;
}

} // namespace com::zentravox
