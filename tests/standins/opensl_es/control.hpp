#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "standins/control.hpp"

// The sound system has no thread of its own: each callback runs on the thread of the test that asks for it.
namespace com::zentravox::standin {

/// It counts engines, mixes, players and recorders. A function of an interface fails under its bare name.
Control& opensl_es();

/// The latest value of each configuration key, and of "playback millihertz" and "capture millihertz".
std::map<std::string, int> opensl_settings();

/// Plays the oldest buffer of the player's queue. Nothing if no player is playing, or its queue is empty.
std::optional<std::vector<std::int16_t>> play_buffer();

/// Fills the oldest buffer of the recorder's queue. False if there is none of this size, or no recorder is recording.
bool record_buffer(std::span<const std::int16_t> samples);

} // namespace com::zentravox::standin
