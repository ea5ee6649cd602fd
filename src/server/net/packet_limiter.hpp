#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/clock.hpp"
#include "common/encryption/rsa_puzzle.hpp"
#include "common/packet/init_format.hpp"
#include "common/time/periodic_timer.hpp"
#include "server/net/address_cookie.hpp"
#include "server/net/attempt_registry.hpp"
#include "server/net/request_counter.hpp"

namespace com::zentravox::server::net {

/// A connect puzzle as it travels.
struct PuzzleData {
    static constexpr std::size_t PUZZLE_DATA_SIZE_x = init::puzzle_number_size;
    static constexpr std::size_t PUZZLE_DATA_SIZE_n = init::puzzle_number_size;

    std::array<std::uint8_t, PUZZLE_DATA_SIZE_x> x;
    std::array<std::uint8_t, PUZZLE_DATA_SIZE_n> n;
    std::array<std::uint8_t, sizeof(std::uint32_t)> strength;
    std::array<std::uint8_t, PUZZLE_DATA_SIZE_x> X; ///< What the check needs. The client sees it only sealed.
    AddressCookieGenerator::Iv nonce;
    AddressCookie tag;

    Byte_View bytes() const { return {reinterpret_cast<const std::uint8_t*>(this), sizeof *this}; }
};

static_assert(sizeof(PuzzleData) == init::puzzle_size);

/// Protects all virtual servers against floods of new connections: each costs its client a puzzle, and the puzzles
/// get harder while many come. Any thread may use it.
class PacketLimiter final : public PeriodicTimedTimer {
public:
    static constexpr std::uint32_t tick_period = 100; ///< Milliseconds.
    static constexpr std::uint32_t default_requests_per_second = 40;
    static constexpr int ticks_per_window = 20;

    enum class Verdict { valid, ignore, outdated };

    /// Precomputes the puzzles, which takes a moment. The timer thread knows only the real time: with any other clock
    /// the owner calls `onTimerEvent`.
    explicit PacketLimiter(const Clock& clock = Clock::steady());
    ~PacketLimiter() override { removeTimerEvent(); }

    void onTimerEvent(std::uint64_t now) override;

    const AddressCookieGenerator& cookies() const { return m_cookies; }

    /// Whether the peer's IP address may have another puzzle in this tick. Every call counts.
    bool allowRequest(const ZV_Endpoint_Both& peer) { return m_requests.count(peer); }

    /// Allows each address a tenth of these in a tick, and at least one.
    void limit_requests(std::uint32_t per_second);
    void forget_requests() { m_requests.clear(); }

    /// A puzzle of the current level, which only this peer can hand back.
    bool getCurrentPuzzle(PuzzleData& puzzle, const ZV_Endpoint_Both& peer) const;

    /// @param solved  The puzzle, followed by its solution.
    /// @return `outdated` if the level has risen above the puzzle's, and the client should get another.
    Verdict checkPuzzleSolution(Byte_View solved, const ZV_Endpoint_Both& peer) const;

    /// Counts a solved puzzle towards the level, and has the peer's solutions ignored for 2 to 4 seconds.
    void registerConnectionAttempt(const ZV_Endpoint_Both& peer) { m_attempts.add(peer); }
    bool is_newcomer(const ZV_Endpoint_Both& peer) const { return !m_attempts.contains(peer); }

    /// @name Levels
    /// A level or a strength that there is not gives -1, or null.
    /// @{
    static int strength_of_level(int level);
    static int level_of_strength(std::uint32_t strength);
    const Rsa_Puzzle_Info* source_of_strength(std::uint32_t strength) const;

    const Rsa_Puzzle_Info& current_source() const { return m_sources[m_attempts.level()]; }
    std::uint32_t current_strength() const { return protection_levels[m_attempts.level()].strength; }
    /// @}

private:
    void precompute(const Clock& clock);

    AddressCookieGenerator m_cookies;
    Request_Counter m_requests;
    Attempt_Registry m_attempts;
    std::array<Rsa_Puzzle_Info, protection_levels.size()> m_sources;
    int m_window_ticks = 0;
};

} // namespace com::zentravox::server::net
