#pragma once

#include <algorithm>
#include <optional>

#include "audio/capture/capture_rig.hpp"

namespace com::zentravox::audio::talk_changes {

using test::Sample_View;
using test::Samples;

constexpr int second = 48000;
constexpr int block_frames = second / 100;

/// Three blocks of voice start talking, once the detector has heard the first syllable.
constexpr int most_blocks_to_open = 8;
constexpr int hang_over_and_more = 100;

inline int blocks_of(const Samples& sound) {
    return static_cast<int>(sound.size() / block_frames);
}

inline void append(Samples& sound, const Samples& more) {
    sound.insert(sound.end(), more.begin(), more.end());
}

/// The two sounds played at once, as long as the first.
inline Samples mixed(Samples sound, Sample_View noise) {
    for (std::size_t i = 0; i < sound.size(); ++i) {
        sound[i] = static_cast<std::int16_t>(std::clamp(sound[i] + noise[i], -32768, 32767));
    }
    return sound;
}

/// Counts the block that reports talking, which with the start delay is the third in which voice is heard.
inline std::optional<int> blocks_to_open(const Recording_Connection& connection, int first_block) {
    for (const auto& [block, status] : connection.changes) {
        if (status == TALK_STATUS_TALKING && block > first_block) return block - first_block;
    }
    return std::nullopt;
}

inline TalkStatus status_after(const Recording_Connection& connection, int block) {
    TalkStatus latest = TALK_STATUS_SILENT;
    for (const auto& [at, status] : connection.changes) {
        if (at <= block) latest = status;
    }
    return latest;
}

/// How often talking starts or stops after the first block and up to the last.
inline long changes_between(const Recording_Connection& connection, TalkStatus status, int first_block,
                            int last_block) {
    return std::ranges::count_if(connection.changes, [&](const auto& change) {
        return change.second == status && change.first > first_block && change.first <= last_block;
    });
}

inline bool opens_between(const Recording_Connection& connection, int first_block, int last_block) {
    return changes_between(connection, TALK_STATUS_TALKING, first_block, last_block) > 0;
}

/// The blocks after the first and up to the last during which it talks.
inline int blocks_talking(const Recording_Connection& connection, int first_block, int last_block) {
    int talking = 0;
    for (int block = first_block + 1; block <= last_block; ++block) {
        talking += status_after(connection, block) == TALK_STATUS_TALKING;
    }
    return talking;
}

} // namespace com::zentravox::audio::talk_changes
