#pragma once

#include <zentravox/soundbackend.h>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace com::zentravox::test {

/// The host of a plug-in that is called through its exported functions. It writes down what it is told.
class Recording_Host {
public:
    using Lines = std::vector<std::string>;
    using Format = std::array<int, 4>; ///< Channels, bits, rate, and the mask or the echo context.

    /// Each is set while the plug-in cannot call it.
    std::function<int(const zvxsoundbackend_playbackParams&)> on_playback = [](const auto&) { return 0; };
    std::function<void(const zvxsoundbackend_captureParams&, const zvxsoundbackend_captureParams* echo)> on_capture =
        [](const auto&, const auto*) {};
    std::function<void(int type, int value)> on_notify = [](int, int) {};

    zvxsoundbackend_globalCallbacks callbacks() {
        return {this,
                [](void* host, int type, const char* id, int value) {
                    self(host).note(self(host).m_notifications, type, id + (' ' + std::to_string(value)));
                    self(host).on_notify(type, value);
                },
                [](void* host, const char*, const zvxsoundbackend_playbackParams* params) {
                    return self(host).on_playback(*params);
                },
                [](void* host, const char*, const zvxsoundbackend_captureParams* captured,
                   const zvxsoundbackend_captureParams* echo) { self(host).on_capture(*captured, echo); },
                [](void* host, const char*, const char* text, int level) {
                    self(host).note(self(host).m_messages, level, text);
                }};
    }

    /// Those since the last call, each as "type ID value".
    Lines notifications() { return take(m_notifications); }

    /// Those since the last call, each as "level text".
    Lines messages() { return take(m_messages); }

    /// As "ID name".
    static Lines devices(void* handle, std::int8_t type) {
        Lines lines;
        const auto add = [](const zvxsoundbackend_deviceIdAndName* device, void* list) {
            static_cast<Lines*>(list)->push_back(describe(*device));
        };
        zvxsoundbackend_enumDevices(handle, type, add, &lines);
        return lines;
    }

    /// As "ID name", or the error's name.
    static std::string default_device(void* handle, std::int8_t type) {
        zvxsoundbackend_deviceIdAndName device{};
        const int error = zvxsoundbackend_getDefaultDevice(handle, type, &device);
        return error ? zvxsoundbackend_getErrorString(error, nullptr) : describe(device);
    }

    static int open(void* handle, std::int8_t type, const std::string& id, std::uint32_t context, Format& format) {
        std::uint32_t mask = 0;
        const int error =
            zvxsoundbackend_openDevice(handle, type, id.c_str(), context, &format[0], &format[1], &format[2], &mask);
        format[3] = static_cast<int>(mask);
        return error;
    }

private:
    static Recording_Host& self(void* host) { return *static_cast<Recording_Host*>(host); }

    static std::string describe(const zvxsoundbackend_deviceIdAndName& device) {
        return std::string(device.deviceId, device.deviceIdLength) + ' ' +
               std::string(device.deviceName, device.deviceNameLength);
    }

    void note(Lines& lines, int number, const std::string& text) {
        const std::lock_guard lock(m_mutex);
        lines.push_back(std::to_string(number) + ' ' + text);
    }

    Lines take(Lines& lines) {
        const std::lock_guard lock(m_mutex);
        return std::exchange(lines, {});
    }

    std::mutex m_mutex;
    Lines m_notifications;
    Lines m_messages;
};

} // namespace com::zentravox::test
