/*
 * C entry points for playback: settings, volume, wave files and 3D positions. Most of them only
 * forward to a Handler method through the templates of frame.hpp, which take the handler ID, the
 * arguments to check and then the values for the method. Pointers named in `required` are checked
 * before the method runs, while an empty `{}` means that the values go on as the host gave them.
 */
#include "audio/device/audio.hpp"
#include "audio/playback/manager/playback_manager.hpp"
#include "client/api/frame.hpp"

using namespace com::zentravox;
using namespace com::zentravox::client;
using namespace com::zentravox::client::api;

unsigned zvxclient_getPlaybackConfigValueAsFloat(uint64_t handlerID, const char* key, float* result) {
    return query<&Handler::getPlaybackConfigValueAsFloat>(handlerID, result, required(key), key);
}

unsigned zvxclient_setPlaybackConfigValue(uint64_t handlerID, const char* key, const char* value) {
    // Tested by hand ahead of perform(), so a null key or value gives ERROR_invalid_parameter
    // whatever the handler ID is. The `{}` below can therefore stay empty.
    if (!key || !value) return ERROR_invalid_parameter;
    return perform<&Handler::setPlaybackConfigValue>(handlerID, {}, key, value);
}

unsigned zvxclient_setClientVolumeModifier(uint64_t handlerID, uint16_t clientID, float decibels) {
    return perform<&Handler::setClientVolumeModifier>(handlerID, {}, clientID, decibels);
}

unsigned zvxclient_getJitterBufferValueAsInt(uint64_t handlerID, uint16_t clientID, const char* key, int* result) {
    // The value comes from the playback manager and not from a Handler method, so this needs the
    // library object, and both IDs are passed on for the manager to use.
    return with_library(handlerID, required(key, result), [&](ClientLibPrivate& library) {
        return library.audio().playback_manager().get_jitter_buffer_value_as_int(handlerID, clientID, key, result);
    });
}

unsigned zvxclient_playWaveFile(uint64_t handlerID, const char* path) {
    return perform<&Handler::playWaveFile>(handlerID, required(path), path);
}

unsigned zvxclient_playWaveFileHandle(uint64_t handlerID, const char* path, int loop, uint64_t* waveHandle) {
    // Any nonzero `loop` counts as true, so 2 and -1 both loop. `waveHandle` is not among the
    // required arguments: a null gets through to the handler's method.
    return perform<&Handler::playWaveFileHandle>(handlerID, required(path), path, loop != 0, waveHandle);
}

unsigned zvxclient_pauseWaveFileHandle(uint64_t handlerID, uint64_t waveHandle, int pause) {
    return perform<&Handler::pauseWaveFileHandle>(handlerID, {}, waveHandle, pause != 0);
}

unsigned zvxclient_closeWaveFileHandle(uint64_t handlerID, uint64_t waveHandle) {
    return perform<&Handler::closeWaveFileHandle>(handlerID, {}, waveHandle);
}

unsigned zvxclient_systemset3DListenerAttributes(uint64_t handlerID, const ZVX_VECTOR* position,
                                                 const ZVX_VECTOR* forward, const ZVX_VECTOR* up) {
    // None of the three vectors is listed as required, so playback code behind this call must
    // expect null for each of them.
    return perform<&Handler::systemset3DListenerAttributes>(handlerID, {}, position, forward, up);
}

unsigned zvxclient_systemset3DSettings(uint64_t handlerID, float distanceFactor, float rolloffScale) {
    return perform<&Handler::systemset3DSettings>(handlerID, {}, distanceFactor, rolloffScale);
}

unsigned zvxclient_channelset3DAttributes(uint64_t handlerID, uint16_t clientID, const ZVX_VECTOR* position) {
    return perform<&Handler::channelset3DAttributes>(handlerID, {}, clientID, position);
}

unsigned zvxclient_set3DWaveAttributes(uint64_t handlerID, uint64_t waveHandle, const ZVX_VECTOR* position) {
    return perform<&Handler::set3DWaveAttributes>(handlerID, {}, waveHandle, position);
}
