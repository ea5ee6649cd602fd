// The proof of work behind an identity's security level.
#include <algorithm>
#include <atomic>
#include <bit>

#include "common/encryption/crypt.hpp"

namespace com::zentravox {
namespace {

constexpr int highest_demandable_level = 128;

std::atomic<bool> g_search_aborted{false};

} // namespace

unsigned Crypt::getHashCashQuality(std::string_view public_key, std::uint64_t counter) {
    const std::string text = std::string(public_key) + std::to_string(counter);
    unsigned level = 0;
    for (const std::uint8_t byte : getPlainHashValue(bytes_of(text))) {
        level += static_cast<unsigned>(std::countr_zero(byte));
        if (byte != 0) break;
    }
    return level;
}

bool Crypt::verifyHashCash(std::string_view public_key, std::uint64_t counter, int level) {
    return static_cast<int>(getHashCashQuality(public_key, counter)) >= std::min(level, highest_demandable_level);
}

std::uint64_t Crypt::getHashCashOffset(std::string_view public_key, std::uint64_t start, int level) {
    g_search_aborted = false;
    std::uint64_t counter = std::max<std::uint64_t>(start, 1);
    while (!verifyHashCash(public_key, counter, level) && !g_search_aborted) ++counter;
    return counter;
}

void Crypt::abortHashCashCalculation() {
    g_search_aborted = true;
}

} // namespace com::zentravox
