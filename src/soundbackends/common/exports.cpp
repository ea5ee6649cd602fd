#include "soundbackends/common/plugin.hpp"

using namespace com::zentravox::soundbackend;

namespace {

/// The frame of every function that takes a handle.
template <class Operation>
int with_backend(void* handle, const Operation& operation) noexcept {
    if (!handle) return ERR_INVALID_PARAM;
    try {
        return operation(*static_cast<Backend*>(handle));
    } catch (...) {
        return ERR_OS_ERROR;
    }
}

template <class Operation>
int with_opening(void* handle, int type, const char* device_id, std::uint32_t context_id, const Operation& operation) {
    if (!is_device_type(type)) return ERR_UNKNOWN_DEVICETYPE;
    if (!device_id) return ERR_INVALID_PARAM;
    return with_backend(handle, [&](Backend& backend) {
        const Opening opening{static_cast<zvxsoundbackend_deviceType>(type), device_id, context_id};
        return std::invoke(operation, backend, opening);
    });
}

void report(const Stream_Format& format, int* channels, int* bits_per_sample, int* samples_per_second) {
    *channels = format.channels;
    *bits_per_sample = format.bits_per_sample;
    *samples_per_second = format.samples_per_second;
}

} // namespace

int zvxsoundbackend_isSupported() {
    return this_plugin().is_supported() ? ERR_OK : ERR_NOTSUPPORTED;
}

const zvxsoundbackend_info* zvxsoundbackend_getInfo() {
    return &this_plugin().info;
}

const char* zvxsoundbackend_getErrorString(int error, const char** name) {
    const char* text = error_name(error, this_plugin().error_names);
    if (name) *name = text;
    return text;
}

#ifndef ZVXSOUNDBACKEND_ANDROID // There each plug-in defines it, and puts the Java handles to its own use.
int zvxsoundbackend_initialize(void** handle, const zvxsoundbackend_globalCallbacks* callbacks) {
    if (handle) *handle = nullptr;
    if (!handle || !callbacks) return ERR_INVALID_PARAM;
    try {
        *handle = this_plugin().create(Host(*callbacks)).release();
    } catch (...) {
        return this_plugin().initialization_error;
    }
    return *handle ? ERR_OK : this_plugin().initialization_error;
}
#endif

int zvxsoundbackend_finalize(void* handle) {
    delete static_cast<Backend*>(handle);
    return ERR_OK;
}

int zvxsoundbackend_lockDSP(void* handle) {
    return with_backend(handle, [](Backend& backend) {
        backend.lock_dsp();
        return ERR_OK;
    });
}

int zvxsoundbackend_unlockDSP(void* handle) {
    return with_backend(handle, [](Backend& backend) {
        backend.unlock_dsp();
        return ERR_OK;
    });
}

int zvxsoundbackend_enumDevices(void* handle, int8_t deviceType, zvxsoundbackend_enumCallback callback, void* context) {
    if (!callback) return ERR_INVALID_PARAM;
    return with_backend(handle, [&](Backend& backend) {
        return backend.enum_devices(deviceType, [&](std::string_view id, std::string_view name) {
            const auto record = device_record(id, name);
            callback(&record, context);
        });
    });
}

int zvxsoundbackend_getDefaultDevice(void* handle, int8_t deviceType, zvxsoundbackend_deviceIdAndName* device) {
    if (!device) return ERR_INVALID_PARAM;
    return with_backend(handle, [&](Backend& backend) { return backend.get_default_device(deviceType, *device); });
}

int zvxsoundbackend_openDevice(void* handle, int8_t deviceType, const char* deviceId, uint32_t contextId, int* channels,
                               int* bitsPerSample, int* samplesPerSecond, uint32_t* channelMask) {
    return with_opening(handle, deviceType, deviceId, contextId, [&](Backend& backend, const Opening& opening) -> int {
        if (!channels || !bitsPerSample || !samplesPerSecond || !channelMask) return ERR_INVALID_PARAM;
        Stream_Format format;
        if (const int error = backend.open_device(opening, format)) return error;
        report(format, channels, bitsPerSample, samplesPerSecond);
        *channelMask = format.channel_mask;
        return ERR_OK;
    });
}

int zvxsoundbackend_closeDevice(void* handle, int8_t deviceType, const char* deviceId, uint32_t contextId) {
    return with_opening(handle, deviceType, deviceId, contextId, &Backend::close_device);
}

int zvxsoundbackend_startDevice(void* handle, int8_t deviceType, const char* deviceId, uint32_t contextId) {
    return with_opening(handle, deviceType, deviceId, contextId, &Backend::start_device);
}

int zvxsoundbackend_stopDevice(void* handle, int8_t deviceType, const char* deviceId, uint32_t contextId) {
    return with_opening(handle, deviceType, deviceId, contextId, &Backend::stop_device);
}

int zvxsoundbackend_associateAECDevice(void* handle, const char* captureDeviceId, const char* playbackDeviceId,
                                       uint32_t contextId, int* channels, int* bitsPerSample, int* samplesPerSecond,
                                       int* echoContextId) {
    if (playbackDeviceId && !(channels && bitsPerSample && samplesPerSecond && echoContextId)) return ERR_INVALID_PARAM;
    const auto associate = [&](Backend& backend, const Opening& capture) {
        std::optional<Echo_Association> association;
        const int error = backend.associate_aec_device(capture, playbackDeviceId, association);
        if (error == ERR_OK && playbackDeviceId && association) {
            report(association->format, channels, bitsPerSample, samplesPerSecond);
            *echoContextId = association->context_id;
        }
        return error;
    };
    return with_opening(handle, DEVICETYPE_CAPTURE, captureDeviceId, contextId, associate);
}

int zvxsoundbackend_waitForClosedDevices(void* handle) {
    return with_backend(handle, [](Backend& backend) { return backend.wait_for_closed_devices(); });
}
