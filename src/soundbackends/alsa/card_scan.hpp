#pragma once

#include <map>
#include <string>

#include "soundbackends/common/host.hpp"

namespace com::zentravox::soundbackend::alsa {

/// Display names by device ID.
using Device_Names = std::map<std::string, std::string>;

/// The PCM devices of all sound cards that offer a direction. What fails is reported and left out.
Device_Names scan_cards(zvxsoundbackend_deviceType type, const Host& host);

} // namespace com::zentravox::soundbackend::alsa
