#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "audio/capture/input_deactivation_delay.hpp"
#include "audio/device/audio.hpp"
#include "client/api/frame.hpp"

using namespace com::zentravox;
using namespace com::zentravox::client;
using namespace com::zentravox::client::api;

namespace {

constexpr std::string_view delay_key = "input_deactivation_delay_ms";
constexpr std::string_view delay_active_key = "input_deactivation_delay_active";

/// The integer at the start of a text.
std::optional<int> leading_integer(const char* text) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end != text && std::in_range<int>(value) ? std::optional(static_cast<int>(value)) : std::nullopt;
}

} // namespace

unsigned zvxclient_getGlobalConfigValueAsInt(const char* key, int* result) {
    if (!key || !result) return ERROR_invalid_parameter;
    return with_library_quietly(required(key == delay_key || key == delay_active_key), [&](ClientLibPrivate& library) {
        const auto& delay = library.audio().input_deactivation_delay();
        return key == delay_key ? answer(delay.delay(), result) : answer(delay.enabled(), result);
    });
}

unsigned zvxclient_setGlobalConfigValue(const char* key, const char* value) {
    if (!key) return ERROR_invalid_parameter;
    if (key != delay_key && key != delay_active_key) return ERROR_ok;
    return with_library_quietly(required(value), [&](ClientLibPrivate& library) {
        auto& delay = library.audio().input_deactivation_delay();
        if (key == delay_active_key) {
            delay.set_enabled(text_or(value) == "1" || text_or(value) == "true");
        } else if (const auto milliseconds = leading_integer(value)) {
            delay.set_delay(*milliseconds);
        } else {
            return Error::invalid_parameter;
        }
        return Error::ok;
    });
}

unsigned zvxclient_setKeyPressedDuringChunk() {
    return with_library_quietly({}, [](ClientLibPrivate& library) {
        for (const std::uint64_t id : library.handlers().ids()) {
            if (const auto handler = library.getServerConnectionHandler(id)) handler->setKeyPressedDuringChunk();
        }
        return Error::ok;
    });
}

unsigned zvxclient_getPreProcessorInfoValueFloat(uint64_t handlerID, const char* key, float* result) {
    return query<&Handler::getPreProcessorInfoValueFloat>(handlerID, result, required(key), key);
}

unsigned zvxclient_getPreProcessorConfigValue(uint64_t handlerID, const char* key, char** result) {
    return query<&Handler::getPreProcessorConfigValue>(handlerID, result, required(key), key);
}

unsigned zvxclient_setPreProcessorConfigValue(uint64_t handlerID, const char* key, const char* value) {
    return perform<&Handler::setPreProcessorConfigValue>(handlerID, required(key, value), key, value);
}

unsigned zvxclient_getEncodeConfigValue(uint64_t handlerID, const char* key, char** result) {
    return query<&Handler::getEncoderConfigValue>(handlerID, result, required(key), key);
}

unsigned zvxclient_setLocalTestMode(uint64_t handlerID, int mode) {
    if (mode < LOCAL_TEST_OFF || mode > LOCAL_TEST_TALK_STATUS_ONLY) return ERROR_invalid_parameter;
    return always_ok<&Handler::setLocalTestMode>(handlerID, static_cast<LocalTestMode>(mode));
}

unsigned zvxclient_startVoiceRecording(uint64_t handlerID) {
    return always_ok<&Handler::updateSelfClientRecordingStatus>(handlerID, true);
}

unsigned zvxclient_stopVoiceRecording(uint64_t handlerID) {
    return always_ok<&Handler::updateSelfClientRecordingStatus>(handlerID, false);
}

unsigned zvxclient_setGroupWhisperTarget(uint64_t handlerID, uint8_t type, uint8_t targetMode, uint64_t targetID) {
    return perform<&Handler::setGroupWhisperTarget>(handlerID, {}, type, targetMode, targetID);
}

unsigned zvxclient_allowWhispersFrom(uint64_t handlerID, uint16_t clientID) {
    return perform<&Handler::allowWhispersFrom>(handlerID, {}, clientID);
}

unsigned zvxclient_removeFromAllowedWhispersFrom(uint64_t handlerID, uint16_t clientID) {
    return perform<&Handler::removeFromAllowedWhispersFrom>(handlerID, {}, clientID);
}

unsigned zvxclient_getWhisperReceiveWhitelist(uint64_t handlerID, uint16_t** result) {
    return with_handler(handlerID, required(result),
                        [&](Handler& handler) { return hand_out(handler.getWhisperReceiveWhitelist(), result); });
}

unsigned zvxclient_isWhisperReceiveWhitelisted(uint64_t handlerID, uint16_t clientID, int* result) {
    return with_handler(handlerID, required(result), [&](Handler& handler) {
        return answer(handler.isWhisperReceiveWhitelisted(clientID), result);
    });
}

unsigned zvxclient_setWhisperReceiveWhitelist(uint64_t handlerID, const uint16_t* clientIDs) {
    return with_handler(handlerID, {}, [&](Handler& handler) {
        handler.setWhisperReceiveWhitelist(list_from_host(clientIDs));
        return Error::ok;
    });
}
