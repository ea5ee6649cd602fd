/*
 * Simulates output units that a test drives by hand: play() and record() find the units bound to a
 * device and call their callbacks. A unit has its directions enabled, is bound to a device, gets
 * its client format and callback, and is then initialized and started. Calls on a unit, except its
 * disposal, pass through call(), which first looks for a planned failure and then takes the unit's
 * lock. The devices themselves live in the shared hardware(), whose lock is taken after a unit's
 * and not held while a callback runs.
 */
#include <AudioUnit/AudioUnit.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

#include "standins/core_audio/hardware.hpp"

using namespace com::zentravox::standin;

struct Standin_Component {};

struct Standin_Unit {
    // It is optional so that the count can drop at disposal even while a cycle still shares
    // ownership of the unit.
    std::optional<Control::Counted> counted{core_audio()}; ///< Until it is disposed of.
    // Atomic, because for_units_on() reads it before it takes the unit's lock.
    std::atomic<AudioDeviceID> device = kAudioObjectUnknown;

    /// Held during each callback, and by the calls that wait for one. It guards the members below.
    std::recursive_mutex mutex;
    bool initialized = false;
    bool running = false;
    // A new unit plays and does not record until kAudioOutputUnitProperty_EnableIO says otherwise.
    bool plays = true;
    bool records = false;
    // A format ID of 0 means that none has been set, and the unit then refuses to start.
    AudioStreamBasicDescription client_format{};
    AURenderCallbackStruct render_callback{};
    AURenderCallbackStruct input_callback{};
    AudioUnitPropertyListenerProc listener = nullptr;
    void* listener_context = nullptr;
    // It refers to the memory of record()'s caller, so it is emptied as soon as the callback
    // returns.
    std::span<const std::int16_t> input; ///< Of the cycle in progress.
};

namespace {

constexpr AudioUnitElement output_element = 0;
constexpr AudioUnitElement input_element = 1;
// Fills the buffer before the render callback runs, so that samples left unwritten can be told
// from silence.
constexpr std::int16_t stale_sample = 0x5555;

// Only its address matters, as the one component that a search can find.
Standin_Component hal_output;

// The handle is the unit's own address. The shared pointer beside it keeps the unit alive until it
// is disposed of.
std::mutex units_mutex;
std::map<AudioUnit, std::shared_ptr<Standin_Unit>> units;

/// Calls the function for each unit on the device, with the unit's lock held.
template <class Function>
void for_units_on(const std::string& uid, const Function& function) {
    // The temporary guard lasts to the end of the full expression, so the lock covers the lookup
    // and is free again on the next line.
    const AudioDeviceID device = (std::lock_guard(hardware().mutex), hardware().id_of(uid));
    // The loop runs over a copy, without the lock on the map, so a callback may create or dispose
    // of units. The copied pointers keep each unit alive meanwhile.
    const auto all = (std::lock_guard(units_mutex), decltype(units)(units));
    for (const auto& [handle, unit] : all) {
        // An unbound unit has the unknown device too, so without the first test an unknown UID
        // would match it.
        if (device == kAudioObjectUnknown || unit->device != device) continue;
        const std::lock_guard lock(unit->mutex);
        // The unit may have been disposed of after the copy was made.
        if (unit->counted) function(*unit);
    }
}

/// The frame of a call on a unit, which succeeds if the action answers true.
template <class Action>
OSStatus call(const char* function, AudioUnit unit, const Action& action) {
    if (const int status = core_audio().planned_failure(function)) return status;
    // Here a call waits for a callback that runs on another thread. A call from within the
    // callback gets through, as the mutex is recursive; AudioUnitRender depends on that.
    const std::lock_guard lock(unit->mutex);
    return action() ? OSStatus{noErr} : refused;
}

// A size that does not match exactly leaves the value as it was.
template <class Value>
bool take(const void* data, UInt32 size, Value& value) {
    if (size == sizeof value) value = *static_cast<const Value*>(data);
    return size == sizeof value;
}

/// The side of the unit that faces the hardware, or the one that faces the product.
bool is_side(const Standin_Unit& unit, bool of_hardware, AudioUnitScope scope, AudioUnitElement element) {
    // A recording unit is addressed at element 1, where the hardware is on the input scope and the
    // product on the output scope. For a playing unit it is element 0 with the scopes the other
    // way round. If both directions are enabled, recording decides.
    return element == (unit.records ? input_element : output_element) &&
           scope == (unit.records == of_hardware ? kAudioUnitScope_Input : kAudioUnitScope_Output);
}

/// The unit converts samples, but not rates, and we serve only 16 bits.
bool is_servable(const AudioStreamBasicDescription& format, const Audio_Hardware& device) {
    // For two channels, for example, a frame must have 2 * 2 = 4 bytes, and so must a packet.
    return format.mSampleRate == device.rate && format.mFormatID == kAudioFormatLinearPCM &&
           format.mFormatFlags == (kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked) &&
           format.mBitsPerChannel == 16 && format.mBytesPerFrame == 2 * format.mChannelsPerFrame &&
           format.mBytesPerPacket == format.mBytesPerFrame && format.mFramesPerPacket == 1;
}

bool enable_io(Standin_Unit& unit, AudioUnitScope scope, AudioUnitElement element, UInt32 enabled) {
    if (scope != (element == input_element ? kAudioUnitScope_Input : kAudioUnitScope_Output)) return false;
    (element == input_element ? unit.records : unit.plays) = enabled != 0;
    return true;
}

// The directions count as they stand now, so they have to be chosen first. As a unit plays by
// default, output must be switched off before it can be bound to a device that has only inputs.
// The caller holds the hardware's lock.
bool bind_device(Standin_Unit& unit, AudioDeviceID id) {
    const Audio_Hardware* device = hardware().find(id);
    if (!device || (unit.plays && device->outputs == 0) || (unit.records && device->inputs == 0)) return false;
    unit.device = id;
    return true;
}

} // namespace

namespace com::zentravox::standin {

// The changed copy replaces the device under the same ID, so its units stay bound. The new rate is
// in place, and the hardware's lock free, before a listener is called, which may thus ask for the
// new format at once.
void change_rate(const std::string& uid, double rate) {
    Audio_Hardware device = plugged(uid);
    device.rate = rate;
    plug(device);
    for_units_on(uid, [](Standin_Unit& unit) {
        if (!unit.listener) return;
        for (const AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
            // The flag serves as the element: true becomes 1, the input, and false becomes 0, the
            // output.
            unit.listener(unit.listener_context, &unit, kAudioUnitProperty_StreamFormat, scope, unit.records);
        }
    });
}

std::optional<std::vector<std::int16_t>> play(const std::string& uid, UInt32 frames) {
    std::optional<std::vector<std::int16_t>> played;
    for_units_on(uid, [&](Standin_Unit& unit) {
        const auto& [function, context] = unit.render_callback;
        // A unit that is not ready is passed over, which leaves the result empty if no other unit
        // plays.
        if (!unit.running || !unit.plays || !function) return;
        const AudioStreamBasicDescription& format = unit.client_format;
        // The samples are interleaved: 512 frames of two channels make 1024 samples, or 2048
        // bytes.
        std::vector<std::int16_t> samples(frames * format.mChannelsPerFrame, stale_sample);
        AudioBufferList buffers{1, {{format.mChannelsPerFrame, frames * format.mBytesPerFrame, samples.data()}}};
        AudioUnitRenderActionFlags flags = 0;
        const AudioTimeStamp time{};
        // If several units play on the device, the last one to succeed provides the result.
        if (function(context, &flags, &time, output_element, frames, &buffers) == noErr) played = std::move(samples);
    });
    return played;
}

bool record(const std::string& uid, std::span<const std::int16_t> samples) {
    bool taken = false;
    for_units_on(uid, [&](Standin_Unit& unit) {
        const auto& [function, context] = unit.input_callback;
        if (!unit.running || !unit.records || !function) return;
        // 960 samples in two channels, for example, are 480 frames.
        const UInt32 frames = samples.size() / unit.client_format.mChannelsPerFrame;
        AudioUnitRenderActionFlags flags = 0;
        const AudioTimeStamp time{};
        // The callback gets no buffers, only the number of frames. It has to fetch the samples
        // through AudioUnitRender, which finds them here.
        unit.input = samples;
        taken = function(context, &flags, &time, input_element, frames, nullptr) == noErr;
        unit.input = {};
    });
    return taken;
}

} // namespace com::zentravox::standin

AudioComponent AudioComponentFindNext(AudioComponent previous, const AudioComponentDescription* description) {
    const bool matches = description->componentType == kAudioUnitType_Output &&
                         description->componentSubType == kAudioUnitSubType_HALOutput &&
                         description->componentManufacturer == kAudioUnitManufacturer_Apple;
    // The planned failure is asked for first, so every search counts as a call. There is a single
    // component, so a search that continues from a previous one finds nothing.
    return core_audio().planned_failure(__func__) || previous || !matches ? nullptr : &hal_output;
}

OSStatus AudioComponentInstanceNew(AudioComponent, AudioComponentInstance* unit) {
    if (const int status = core_audio().planned_failure(__func__)) return status;
    const auto made = std::make_shared<Standin_Unit>();
    const std::lock_guard lock(units_mutex);
    units[*unit = made.get()] = made;
    return noErr;
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance unit) {
    // Once out of the map, the unit gets no new cycle, and the lock then waits for one in
    // progress. `last` is declared before the lock, so the mutex is released before the unit can
    // be destroyed.
    const auto last = (std::lock_guard(units_mutex), units.extract(unit));
    const std::lock_guard lock(unit->mutex);
    unit->counted.reset();
    return noErr;
}

OSStatus AudioUnitInitialize(AudioUnit unit) {
    return call(__func__, unit, [&] { return unit->initialized = true; });
}

OSStatus AudioUnitUninitialize(AudioUnit unit) {
    // A unit that is not initialized refuses.
    return call(__func__, unit, [&] { return std::exchange(unit->initialized, false); });
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, void* data, UInt32* size) {
    return call(__func__, unit, [&] {
        const std::lock_guard lock(hardware().mutex);
        const Audio_Hardware* device = hardware().find(unit->device);
        // Only the format on the hardware's side can be read, and only once the unit is bound to a
        // device.
        if (!device || property != kAudioUnitProperty_StreamFormat || !is_side(*unit, true, scope, element) ||
            *size != sizeof(AudioStreamBasicDescription)) {
            return false;
        }
        *static_cast<AudioStreamBasicDescription*>(data) = {
            .mSampleRate = device->rate,
            .mFormatID = kAudioFormatLinearPCM,
            .mFormatFlags = device->format_flags,
            .mChannelsPerFrame = unit->records ? device->inputs : device->outputs,
            .mBitsPerChannel = 32};
        return true;
    });
}

OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, const void* data, UInt32 size) {
    return call(__func__, unit, [&] {
        const std::lock_guard lock(hardware().mutex);
        // Null until the unit is bound, which makes the client format and the channel layout fail
        // before that.
        Audio_Hardware* device = hardware().find(unit->device);
        const bool is_client_side = device && is_side(*unit, false, scope, element);
        UInt32 number = 0;
        AudioChannelLayout layout{};
        switch (property) {
            case kAudioOutputUnitProperty_EnableIO:
                return take(data, size, number) && enable_io(*unit, scope, element, number);
            case kAudioOutputUnitProperty_CurrentDevice: return take(data, size, number) && bind_device(*unit, number);
            case kAudioOutputUnitProperty_SetInputCallback: return take(data, size, unit->input_callback);
            case kAudioUnitProperty_SetRenderCallback: return take(data, size, unit->render_callback);
            case kAudioUnitProperty_StreamFormat:
                return is_client_side && take(data, size, unit->client_format) &&
                       is_servable(unit->client_format, *device);
            case kAudioUnitProperty_AudioChannelLayout:
                if (!is_client_side || !take(data, size, layout)) return false;
                // Kept with the device, where a test can read it through plugged().
                device->requested_bitmap = layout.mChannelBitmap;
                return layout.mChannelLayoutTag == kAudioChannelLayoutTag_UseChannelBitmap;
            default: return false;
        }
    });
}

OSStatus AudioUnitAddPropertyListener(AudioUnit unit, AudioUnitPropertyID property,
                                      AudioUnitPropertyListenerProc listener, void* context) {
    return call(__func__, unit, [&] {
        if (property != kAudioUnitProperty_StreamFormat) return false;
        // There is room for one listener, so a later one replaces it.
        unit->listener = listener;
        unit->listener_context = context;
        return true;
    });
}

OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32 bus, UInt32 frames,
                         AudioBufferList* buffers) {
    return call(__func__, unit, [&] {
        const AudioBuffer& buffer = buffers->mBuffers[0];
        const UInt32 size = frames * unit->client_format.mBytesPerFrame;
        // The request must cover the cycle exactly: 480 frames of 4 bytes need an input of 1920
        // bytes. The buffer may be larger. Outside record()'s callback the input is empty, so a
        // request for any frames is refused.
        if (bus != input_element || size != unit->input.size_bytes() || size > buffer.mDataByteSize) return false;
        std::ranges::copy(unit->input, static_cast<std::int16_t*>(buffer.mData));
        return true;
    });
}

OSStatus AudioOutputUnitStart(AudioUnit unit) {
    // A unit that lacks initialization or a format stays stopped, and the call is refused.
    return call(__func__, unit, [&] { return unit->running = unit->initialized && unit->client_format.mFormatID; });
}

OSStatus AudioOutputUnitStop(AudioUnit unit) {
    // The unit's lock makes a stop from another thread wait for the callback in progress, and no
    // further cycle calls the callback until the next start.
    return call(__func__, unit, [&] {
        unit->running = false;
        return true;
    });
}
