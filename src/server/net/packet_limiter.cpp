/*
 * Hands out connect puzzles and checks their solutions without storing the puzzles: each travels
 * with a tag bound to its peer and comes back with the solution. The constructor precomputes one
 * source for each protection level, and the registered attempts decide which level new puzzles
 * come from. A timer tick moves the cookies on, clears the request counts and from time to time
 * closes the attempt window.
 */
#include "server/net/packet_limiter.hpp"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "common/encryption/random_number.hpp"
#include "common/time/custom_timing.hpp"
#include "crypto_backend/aesni/tomcrypt.hpp"
#include "log/log.hpp"

namespace com::zentravox::server::net {

namespace {

constexpr Log_Channel logger{"PacketLimiter"};

constexpr int modulus_size = PuzzleData::PUZZLE_DATA_SIZE_n;
constexpr int precomputed_pairs = 2500;
constexpr int pairs_per_puzzle = 4;

/// The tag covers all that precedes it but the nonce. A client that could choose x or the strength would have no work.
AddressCookieGenerator::Sealed sealed_part(PuzzleData& puzzle) {
    // The views point into `puzzle`, so sealing and opening change its X in place. Moving a field
    // of `PuzzleData` across X changes what stays readable.
    return {.plain = puzzle.bytes().first(offsetof(PuzzleData, X)), .secret = puzzle.X, .iv = puzzle.nonce};
}

void fill_source(const Rsa_Puzzle_Key_Struct& key, int strength, Rsa_Puzzle_Info& source) {
    const int err =
        rsa_puzzle_precompute(nullptr, modulus_size, key, precomputed_pairs, pairs_per_puzzle, strength, source);
    ZVX_ASSERT(err == CRYPT_OK);
}

} // namespace

PacketLimiter::PacketLimiter(const Clock& clock) : PeriodicTimedTimer(tick_period, "PacketLimiter") {
    limit_requests(default_requests_per_second);
    precompute(clock);
    // Comes last, so that no tick arrives before the sources are filled.
    if (&clock == &Clock::steady()) insertTimerEvent();
}

void PacketLimiter::precompute(const Clock& clock) {
    logger.info("Precomputing puzzle, this may take some seconds...");
    const CustomTiming stopwatch(true, clock);
    Rsa_Puzzle_Key_Struct key;
    const int err = rsa_puzzle_make_key(nullptr, modulus_size, key);
    ZVX_ASSERT(err == CRYPT_OK);
    {
        const auto fill = [&](std::size_t level) {
            fill_source(key, strength_of_level(static_cast<int>(level)), m_sources[level]);
        };
        // Each level but the last gets a thread, and the calling thread does the last: with three
        // levels, 0 and 1 run beside 2. Each writes its own element and only reads the key, so
        // there is no lock. The threads join at the end of the block, before the time is logged
        // and `key` goes.
        const std::size_t hardest = m_sources.size() - 1;
        std::vector<std::jthread> others;
        for (std::size_t level = 0; level < hardest; ++level) others.emplace_back(fill, level);
        fill(hardest);
    }
    logger.info("Puzzle precompute time: ", stopwatch.getElapsedTime());
}

void PacketLimiter::onTimerEvent(std::uint64_t) {
    m_cookies.tick();
    forget_requests();
    // Counts from 0 to 19, so at 100 ms a tick the window closes every 2 seconds.
    m_window_ticks = (m_window_ticks + 1) % ticks_per_window;
    if (m_window_ticks == 0) m_attempts.close_window();
}

void PacketLimiter::limit_requests(std::uint32_t per_second) {
    constexpr std::uint32_t ticks_per_second = 1000 / tick_period;
    // With 10 ticks a second, 40 requests give 4 a tick, and so do 49. For 5 the division gives 0,
    // which would refuse everybody, so it becomes 1.
    m_requests.set_limit(std::max(per_second / ticks_per_second, 1U));
}

int PacketLimiter::strength_of_level(int level) {
    // A negative level becomes a huge index and fails the range test too.
    const auto index = static_cast<std::size_t>(level);
    return index < protection_levels.size() ? static_cast<int>(protection_levels[index].strength) : -1;
}

int PacketLimiter::level_of_strength(std::uint32_t strength) {
    const auto level = std::ranges::find(protection_levels, strength, &Protection_Level::strength);
    return level != protection_levels.end() ? static_cast<int>(level - protection_levels.begin()) : -1;
}

const Rsa_Puzzle_Info* PacketLimiter::source_of_strength(std::uint32_t strength) const {
    const int level = level_of_strength(strength);
    return level >= 0 ? &m_sources[static_cast<std::size_t>(level)] : nullptr;
}

bool PacketLimiter::getCurrentPuzzle(PuzzleData& puzzle, const ZV_Endpoint_Both& peer) const {
    // Taken once, so that x, X, modulus and strength belong together even if the level changes
    // meanwhile.
    const Rsa_Puzzle_Info& source = current_source();
    RandomNumber& random = RandomNumberTSPWrapper::getRandomNumber();
    if (const int error = rsa_puzzle_generate_puzzle(random, source, puzzle.x, puzzle.X)) {
        logger.error("puzzleGetCurrentPuzzleData failed with ", error);
        return false;
    }
    puzzle.n = source.modulus;
    store_big_endian(puzzle.strength.data(), static_cast<std::uint32_t>(source.t));
    random.getRandomData(puzzle.nonce);
    // Sealing has to be last: the tag covers n and strength, and the nonce is its IV.
    return m_cookies.sealData(m_cookies.currentSlot(), *peer.data(), sealed_part(puzzle), puzzle.tag) == Error::ok;
}

PacketLimiter::Verdict PacketLimiter::checkPuzzleSolution(Byte_View solved, const ZV_Endpoint_Both& peer) const {
    if (solved.size() < init::solved_puzzle_size) return Verdict::ignore;
    PuzzleData puzzle;
    // A copy, because opening the tag writes to X while `solved` is read-only.
    std::memcpy(&puzzle, solved.data(), sizeof puzzle);
    const Byte_View y = solved.subspan(sizeof puzzle, init::puzzle_number_size);

    // Comes before the solution check, which needs the opened X.
    if (m_cookies.openData(puzzle.tag.slot(), *peer.data(), sealed_part(puzzle), puzzle.tag)) return Verdict::ignore;
    if (!is_newcomer(peer)) return Verdict::ignore;

    const auto strength = load_big_endian<std::uint32_t>(puzzle.strength.data());
    // A puzzle harder than the current level still counts, and is checked against the source of
    // its own strength.
    if (strength < current_strength()) return Verdict::outdated;
    const Rsa_Puzzle_Info* const source = source_of_strength(strength);
    if (!source) return Verdict::ignore;
    return rsa_puzzle_check_solution(puzzle.x, puzzle.X, y, *source) == CRYPT_OK ? Verdict::valid : Verdict::ignore;
}

} // namespace com::zentravox::server::net
