#include <string>
#include <string_view>
#include <vector>

#include <zentravox/speakers.h>

#include "audio/capture/capture_manager.hpp"
#include "audio/device/audio.hpp"
#include "audio/device/sound_device_manager.hpp"
#include "audio/playback/manager/playback_manager.hpp"
#include "client/api/frame.hpp"

using namespace com::zentravox;
using namespace com::zentravox::client;
using namespace com::zentravox::client::api;
using audio::Direction;
using audio::MODE_CAPTURE;
using audio::MODE_PLAYBACK;
using audio::Sound_Device_Manager;

namespace {

/// Builds a result of several blocks, which the host gets either whole or not at all.
class Nested_Result {
public:
    template <class Item>
    Item* copy(const auto& items) {
        return static_cast<Item*>(m_blocks.emplace_back(copy_for_host<Item>(items)).get());
    }

    char** texts(const std::vector<std::string>& texts) {
        std::vector<char*> copies;
        for (const std::string& text : texts) copies.push_back(copy<char>(text));
        return copy<char*>(copies);
    }

    template <class Result>
    Error hand_out(Result outermost, Result* result) {
        for (auto& block : m_blocks) block.release();
        *result = outermost;
        return Error::ok;
    }

private:
    std::vector<Host_Block<void>> m_blocks;
};

unsigned with_devices(Arguments arguments, auto body) noexcept {
    return with_library(arguments,
                        [&](ClientLibPrivate& library) { return body(library.audio().sound_device_manager()); });
}

unsigned get_device_list(Direction direction, const char* mode, char**** result) {
    return with_devices(required(result), [&](Sound_Device_Manager& devices) {
        Nested_Result blocks;
        std::vector<char**> entries;
        for (const auto& device : devices.getDeviceList(direction, text_or(mode))) {
            entries.push_back(blocks.texts({device.name, device.id, ""}));
        }
        return blocks.hand_out(blocks.copy<char**>(entries), result);
    });
}

unsigned get_mode_list(Direction direction, char*** result) {
    return with_devices(required(result), [&](Sound_Device_Manager& devices) {
        Nested_Result blocks;
        return blocks.hand_out(blocks.texts(devices.getModeList(direction)), result);
    });
}

unsigned get_default_device(Direction direction, const char* mode, char*** result) {
    return with_devices(required(result), [&](Sound_Device_Manager& devices) {
        const auto device = devices.getDefaultDevice(direction, text_or(mode));
        Nested_Result blocks;
        return blocks.hand_out(blocks.texts({device.name, device.id}), result);
    });
}

unsigned get_default_mode(Direction direction, char** result) {
    return with_devices(required(result), [&](Sound_Device_Manager& devices) {
        return hand_out(devices.getDefaultMode(direction), result);
    });
}

/// Hands out the mode or the ID of the device that a handler has open.
unsigned get_current(uint64_t handlerID, Direction direction, std::string audio::Device_Ident::*part, char** result,
                     int* is_default = nullptr) {
    return with_library_and_handler(handlerID, required(result), [&](ClientLibPrivate& library, Handler& handler) {
        audio::I_Audio& audio = library.audio();
        const audio::Current_Device current = direction == MODE_PLAYBACK
                                                  ? audio.playback_manager().get_current_device(&handler)
                                                  : audio.capture_manager().get_current_device(&handler);
        if (current.error) return current.error;
        hand_out(current.device_ident.*part, result);
        return is_default ? answer(current.is_default, is_default) : Error::ok;
    });
}

/// 0 for a count that a custom device cannot have.
std::uint32_t speaker_mask(int channels) {
    return channels == 1 ? SPEAKER_MONO : channels == 2 ? SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT : 0;
}

} // namespace

unsigned zvxclient_getPlaybackModeList(char*** result) {
    return get_mode_list(MODE_PLAYBACK, result);
}

unsigned zvxclient_getDefaultPlayBackMode(char** result) {
    return get_default_mode(MODE_PLAYBACK, result);
}

unsigned zvxclient_getPlaybackDeviceList(const char* mode, char**** result) {
    return get_device_list(MODE_PLAYBACK, mode, result);
}

unsigned zvxclient_getDefaultPlaybackDevice(const char* mode, char*** result) {
    return get_default_device(MODE_PLAYBACK, mode, result);
}

unsigned zvxclient_openPlaybackDevice(uint64_t handlerID, const char* mode, const char* deviceID) {
    return perform<&Handler::registerPlaybackDevice>(handlerID, {}, mode ? mode : "", deviceID ? deviceID : "");
}

unsigned zvxclient_closePlaybackDevice(uint64_t handlerID) {
    return always_ok<&Handler::unregisterPlaybackDevice>(handlerID);
}

unsigned zvxclient_getCurrentPlayBackMode(uint64_t handlerID, char** result) {
    return get_current(handlerID, MODE_PLAYBACK, &audio::Device_Ident::mode, result);
}

unsigned zvxclient_getCurrentPlaybackDeviceName(uint64_t handlerID, char** result, int* isDefault) {
    return get_current(handlerID, MODE_PLAYBACK, &audio::Device_Ident::device_id, result, isDefault);
}

unsigned zvxclient_getCaptureModeList(char*** result) {
    return get_mode_list(MODE_CAPTURE, result);
}

unsigned zvxclient_getDefaultCaptureMode(char** result) {
    return get_default_mode(MODE_CAPTURE, result);
}

unsigned zvxclient_getCaptureDeviceList(const char* mode, char**** result) {
    return get_device_list(MODE_CAPTURE, mode, result);
}

unsigned zvxclient_getDefaultCaptureDevice(const char* mode, char*** result) {
    return get_default_device(MODE_CAPTURE, mode, result);
}

unsigned zvxclient_openCaptureDevice(uint64_t handlerID, const char* mode, const char* deviceID) {
    return perform<&Handler::registerCaptureDevice>(handlerID, {}, mode ? mode : "", deviceID ? deviceID : "");
}

unsigned zvxclient_closeCaptureDevice(uint64_t handlerID) {
    return always_ok<&Handler::unregisterCaptureDevice>(handlerID);
}

unsigned zvxclient_getCurrentCaptureMode(uint64_t handlerID, char** result) {
    return get_current(handlerID, MODE_CAPTURE, &audio::Device_Ident::mode, result);
}

unsigned zvxclient_getCurrentCaptureDeviceName(uint64_t handlerID, char** result, int* isDefault) {
    return get_current(handlerID, MODE_CAPTURE, &audio::Device_Ident::device_id, result, isDefault);
}

unsigned zvxclient_activateCaptureDevice(uint64_t handlerID) {
    return perform<&Handler::setActive>(handlerID, {});
}

unsigned zvxclient_initiateGracefulPlaybackShutdown(uint64_t handlerID) {
    return always_ok<&Handler::setPlaybackShutdown>(handlerID);
}

unsigned zvxclient_registerCustomDevice(const char* deviceID, const char* displayName, int captureFrequency,
                                        int captureChannels, int playbackFrequency, int playbackChannels) {
    if (!deviceID || !displayName) return ERROR_invalid_parameter;
    if (!speaker_mask(captureChannels) || !speaker_mask(playbackChannels)) return ERROR_invalid_channel_count;
    return with_devices({}, [&](Sound_Device_Manager& devices) {
        const Sound_Device_Manager::Lock lock(&devices);
        return devices.registerCustomDevice(deviceID, displayName, captureFrequency, speaker_mask(captureChannels),
                                            playbackFrequency, speaker_mask(playbackChannels));
    });
}

unsigned zvxclient_unregisterCustomDevice(const char* deviceID) {
    return with_devices(required(deviceID), [&](Sound_Device_Manager& devices) {
        const Sound_Device_Manager::Lock lock(&devices);
        return devices.unregisterCustomDevice(deviceID);
    });
}

unsigned zvxclient_processCustomCaptureData(const char* deviceID, const short* samples, int sampleCount) {
    return with_devices(required(deviceID, samples), [&](Sound_Device_Manager& devices) {
        return devices.processCustomCaptureData(deviceID, samples, sampleCount);
    });
}

unsigned zvxclient_acquireCustomPlaybackData(const char* deviceID, short* buffer, int sampleCount) {
    return with_devices(required(deviceID, buffer), [&](Sound_Device_Manager& devices) {
        return devices.acquireCustomPlaybackData(deviceID, buffer, sampleCount);
    });
}
