#include <array>
#include <bit>
#include <cstring>

#include "common/text/string_helper.hpp"
#include "log/log.hpp"
#include "strings/concat.hpp"
#include "strings/number.hpp"

namespace com::zentravox {
namespace {

using strings::Number;

constexpr std::uint64_t second = 1000;
constexpr std::uint64_t minute = 60 * second;
constexpr std::uint64_t hour = 60 * minute;
constexpr std::uint64_t day = 24 * hour;
constexpr std::uint64_t year = 365 * day;
constexpr std::uint64_t implausible_duration = 101 * year;

std::string zero_padded(std::uint64_t value, std::size_t width, int radix = 10) {
    return StringHelper::padleft(Number::toString(value, radix), '0', width);
}

} // namespace

std::string StringHelper::getHumanReadableMilliSec(std::uint64_t milliseconds, bool withMilliseconds) {
    if (milliseconds >= implausible_duration) {
        Log::logging("Your system time seems to be unstable, please fix this", LogLevel_WARNING, log_channel);
        return "overflow";
    }
    std::string text;
    if (milliseconds >= year) text += concat(milliseconds / year, "a ");
    if (milliseconds >= day) text += concat(milliseconds % year / day, "d ");
    text += concat(zero_padded(milliseconds % day / hour, 2), ':', zero_padded(milliseconds % hour / minute, 2), ':',
                   zero_padded(milliseconds % minute / second, 2));
    if (withMilliseconds) text += concat('.', zero_padded(milliseconds % second, 3));
    return text;
}

std::string StringHelper::getBigNumAsHumanReadableString(std::uint64_t value, bool base1024) {
    constexpr std::array binary_units{" KiB", " MiB", " GiB", " TiB", " PiB", " EiB"};
    constexpr std::array decimal_units{" k", " M", " G", " T", " P", " E"};
    const std::uint64_t base = base1024 ? 1024 : 1000;
    if (value < base) return concat(value, base1024 ? " Bytes" : "");

    std::size_t steps = 0;
    for (; value > base * base; ++steps) value /= base;
    return Number::toFixed(static_cast<double>(value) / static_cast<double>(base), 2) +
           (base1024 ? binary_units : decimal_units)[steps];
}

std::string StringHelper::getProbabilityAsHumanReadableString(double probability) {
    return Number::toFixed(probability * 100, 2) + " %";
}

std::string StringHelper::getFileLoggingTimestampString() {
    return Log::getFormattedTime(LogClockSource::local, LogTimeFormat::readable);
}

std::string StringHelper::convertToBinaryRepresentation(std::uint64_t value) {
    std::string digits;
    for (auto bit = std::bit_floor(value); bit != 0; bit >>= 1) digits += (value & bit) != 0 ? '1' : '0';
    return digits;
}

std::string StringHelper::printMemoryInHex(std::span<const std::uint8_t> data) {
    std::string text;
    for (const std::uint8_t byte : data) text += zero_padded(byte, 2, 16) + ' ';
    return text;
}

std::string StringHelper::printSoundData(std::span<const std::uint8_t> data) {
    const std::size_t size = data.size();
    ZVX_ASSERT(size % 2 == 0, log_channel);
    std::string text;
    for (std::size_t offset = 0; offset < size; offset += sizeof(std::int16_t)) {
        std::int16_t sample = 0;
        std::memcpy(&sample, &data[offset], sizeof sample);
        text += concat(sample, ' ');
    }
    return text;
}

std::string StringHelper::printStringUntilMaxLength(StringRef text, int max) {
    constexpr StringRef ellipsis = "...";
    const std::size_t room = static_cast<unsigned>(max);
    if (text.size() <= room) return std::string(text);
    return concat(text.substr(0, room < ellipsis.size() ? 0 : room - ellipsis.size()), ellipsis);
}

} // namespace com::zentravox
