#include "soundbackends/coreaudio_ios/session_setup.hpp"

#include <algorithm>
#include <sstream>

namespace com::zentravox::soundbackend::ios {
namespace {

bool succeeded(const Refusal& refusal, const char* complaint, const Main_Thread_Log& log) {
    if (refusal) log.error(complaint + refusal->description);
    return !refusal;
}

std::string kilohertz(double rate) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << rate / 1000;
    return text.str() + (text.view().find('.') == std::string_view::npos ? ".0 khz" : " khz");
}

} // namespace

void configureSession(const Main_Thread_Log& log) {
    Audio_Session& session = platform().session();
    succeeded(session.setPreferredSampleRate(wanted_sample_rate), "Error setting preferred sample rate: ", log);
    if (session.sampleRate() != session.preferredSampleRate()) {
        log.log(MESSAGELEVEL_WARNING, "Could not get requested sample rate of " +
                                          kilohertz(session.preferredSampleRate()) + ", using " +
                                          kilohertz(session.sampleRate()) + " instead");
    }
    applyPreferredBufferDuration(log);

    constexpr unsigned options = mix_with_others | allow_bluetooth | default_to_speaker | allow_bluetooth_a2dp;
    succeeded(session.setCategory(Category::play_and_record, options), "Couldn't set category: ", log);
    succeeded(session.setMode(Mode::voice_chat), "Couldn't set mode: ", log);
    session.requestRecordPermission([log](bool granted) {
        log.queue(MESSAGELEVEL_INFO, std::string("Record permission ") + (granted ? "granted" : "denied"));
    });
}

void applyPreferredBufferDuration(const Main_Thread_Log& log) {
    constexpr double seconds = 0.02;
    succeeded(platform().session().setPreferredIOBufferDuration(seconds),
              "Error setting preferred buffer duration: ", log);
}

void limit_channels(Direction direction, const Main_Thread_Log& log) {
    Audio_Session& session = platform().session();
    if (session.maximumNumberOfChannels(direction) < most_channels) return;
    if (session.preferredNumberOfChannels(direction) <= most_channels) return;
    const std::string side = direction == DEVICETYPE_CAPTURE ? "input" : "output";
    log.info("Trying to set preferred number of " + side + " channels to 2");
    if (const Refusal refusal = session.setPreferredNumberOfChannels(direction, most_channels)) {
        log.error("Could not set preferred number of channels for " + side +
                  ". error: " + std::to_string(refusal->code));
    }
}

bool activate_session(const Main_Thread_Log& log) {
    if (!succeeded(platform().session().activate(), "Error activating audio session: ", log)) return false;
    applyPreferredBufferDuration(log);
    return true;
}

bool routeHasHardwareVoiceProcessing(const Route& route) {
    return std::ranges::any_of(route.inputs, &Port::hasHardwareVoiceCallProcessing) ||
           std::ranges::any_of(route.outputs, &Port::hasHardwareVoiceCallProcessing);
}

} // namespace com::zentravox::soundbackend::ios
