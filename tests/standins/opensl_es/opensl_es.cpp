#include <SLES/OpenSLES_Android.h>

#include <algorithm>
#include <deque>
#include <set>

#include "standins/opensl_es/control.hpp"

using namespace com::zentravox::standin;

struct SLVolumeItf_ {};

namespace {

constexpr SLresult refused = 1;

/// Held during every call and callback.
std::recursive_mutex mutex;
std::map<std::string, int> settings;

struct Object;
std::set<Object*> objects;

/// An interface of an object. The product holds the address of its first member.
template <class Table>
struct Interface {
    const Table* table;
    Object* owner;
};

template <class Table>
Object& owner_of(const Table* const* interface) {
    return *reinterpret_cast<const Interface<Table>*>(interface)->owner;
}

extern const SLObjectItf_ object_table;
extern const SLEngineItf_ engine_table;
extern const SLPlayItf_ play_table;
extern const SLRecordItf_ record_table;
extern const SLAndroidSimpleBufferQueueItf_ queue_table;
extern const SLAndroidConfigurationItf_ configuration_table;
const SLVolumeItf_ volume_table;

/// It could be of any kind; the interfaces that it offers make it one.
struct Object {
    Control::Counted counted{opensl_es()};
    std::set<std::string> offered;
    bool realized = false;
    SLuint32 state = 0;
    std::size_t queue_capacity = 0;
    std::deque<std::span<std::int16_t>> buffers;
    slAndroidSimpleBufferQueueCallback callback = nullptr;
    void* context = nullptr;

    Interface<SLObjectItf_> object{&object_table, this};
    Interface<SLEngineItf_> engine{&engine_table, this};
    Interface<SLPlayItf_> play{&play_table, this};
    Interface<SLRecordItf_> record{&record_table, this};
    Interface<SLVolumeItf_> volume{&volume_table, this};
    Interface<SLAndroidSimpleBufferQueueItf_> queue{&queue_table, this};
    Interface<SLAndroidConfigurationItf_> configuration{&configuration_table, this};
};

/// The frame of a call, which succeeds if the action answers true.
template <class Action>
SLresult call(const char* function, const Action& action) {
    if (const int status = opensl_es().planned_failure(function)) return status;
    const std::lock_guard lock(mutex);
    return action() ? SL_RESULT_SUCCESS : refused;
}

Object& create(SLObjectItf* result, const char* implied, std::span<const SLInterfaceID> requested) {
    auto* const made = new Object;
    made->offered = {requested.begin(), requested.end()};
    made->offered.insert(implied);
    objects.insert(made);
    *result = &made->object.table;
    return *made;
}

/// Takes the side of a player or recorder that faces the product.
bool create_stream(SLObjectItf* result, const SLDataSource& side, bool plays, std::span<const SLInterfaceID> ids) {
    const auto& queue = *static_cast<SLDataLocator_AndroidSimpleBufferQueue*>(side.pLocator);
    const auto& pcm = *static_cast<SLDataFormat_PCM*>(side.pFormat);
    if (queue.locatorType != SL_DATALOCATOR_ANDROIDSIMPLEBUFFERQUEUE || pcm.formatType != SL_DATAFORMAT_PCM ||
        pcm.numChannels != 1 || pcm.bitsPerSample != 16 || pcm.containerSize != 16 ||
        pcm.channelMask != SL_SPEAKER_FRONT_CENTER || pcm.endianness != SL_BYTEORDER_LITTLEENDIAN) {
        return false;
    }
    settings[plays ? "playback millihertz" : "capture millihertz"] = static_cast<int>(pcm.samplesPerSec);
    Object& stream = create(result, plays ? SL_IID_PLAY : SL_IID_RECORD, ids);
    stream.state = plays ? SL_PLAYSTATE_STOPPED : SL_RECORDSTATE_STOPPED;
    stream.queue_capacity = queue.numBuffers;
    return true;
}

SLresult Realize(SLObjectItf self, SLboolean asynchronous) {
    return call(__func__, [&] { return owner_of(self).realized = !asynchronous; });
}

SLresult GetInterface(SLObjectItf self, SLInterfaceID id, void* result) {
    return call(__func__, [&] {
        Object& owner = owner_of(self);
        const std::map<std::string, const void*> interfaces{{SL_IID_ENGINE, &owner.engine},
                                                            {SL_IID_PLAY, &owner.play},
                                                            {SL_IID_RECORD, &owner.record},
                                                            {SL_IID_VOLUME, &owner.volume},
                                                            {SL_IID_BUFFERQUEUE, &owner.queue},
                                                            {SL_IID_ANDROIDSIMPLEBUFFERQUEUE, &owner.queue},
                                                            {SL_IID_ANDROIDCONFIGURATION, &owner.configuration}};
        const void* const interface = interfaces.at(id);
        if (!owner.offered.contains(id) || !(owner.realized || interface == &owner.configuration)) return false;
        std::ranges::copy(std::as_bytes(std::span(&interface, 1)), static_cast<std::byte*>(result));
        return true;
    });
}

void Destroy(SLObjectItf self) {
    const std::lock_guard lock(mutex);
    delete objects.extract(&owner_of(self)).value();
}

SLresult CreateOutputMix(SLEngineItf, SLObjectItf* mix, SLuint32 count, const SLInterfaceID* ids, const SLboolean*) {
    return call(__func__, [&] { return &create(mix, "mix", {ids, count}); });
}

SLresult CreateAudioPlayer(SLEngineItf, SLObjectItf* player, SLDataSource* source, SLDataSink* sink, SLuint32 count,
                           const SLInterfaceID* ids, const SLboolean*) {
    return call(__func__, [&] {
        const auto& output = *static_cast<SLDataLocator_OutputMix*>(sink->pLocator);
        return output.locatorType == SL_DATALOCATOR_OUTPUTMIX && owner_of(output.outputMix).realized &&
               create_stream(player, *source, true, {ids, count});
    });
}

SLresult CreateAudioRecorder(SLEngineItf, SLObjectItf* recorder, SLDataSource* source, SLDataSink* sink, SLuint32 count,
                             const SLInterfaceID* ids, const SLboolean*) {
    return call(__func__, [&] {
        const auto& input = *static_cast<SLDataLocator_IODevice*>(source->pLocator);
        return input.locatorType == SL_DATALOCATOR_IODEVICE && input.deviceType == SL_IODEVICE_AUDIOINPUT &&
               input.deviceID == SL_DEFAULTDEVICEID_AUDIOINPUT && create_stream(recorder, *sink, false, {ids, count});
    });
}

SLresult SetPlayState(SLPlayItf self, SLuint32 state) {
    return call(__func__, [&] { return owner_of(self).state = state; });
}

SLresult GetPlayState(SLPlayItf self, SLuint32* state) {
    return call(__func__, [&] { return *state = owner_of(self).state; });
}

SLresult SetRecordState(SLRecordItf self, SLuint32 state) {
    return call(__func__, [&] { return owner_of(self).state = state; });
}

SLresult GetRecordState(SLRecordItf self, SLuint32* state) {
    return call(__func__, [&] { return *state = owner_of(self).state; });
}

SLresult Enqueue(SLAndroidSimpleBufferQueueItf self, const void* buffer, SLuint32 size) {
    return call(__func__, [&] {
        Object& stream = owner_of(self);
        if (size == 0 || stream.buffers.size() == stream.queue_capacity) return false;
        stream.buffers.emplace_back(static_cast<std::int16_t*>(const_cast<void*>(buffer)), size / sizeof(std::int16_t));
        return true;
    });
}

SLresult Clear(SLAndroidSimpleBufferQueueItf self) {
    return call(__func__, [&] {
        owner_of(self).buffers.clear();
        return true;
    });
}

SLresult RegisterCallback(SLAndroidSimpleBufferQueueItf self, slAndroidSimpleBufferQueueCallback callback,
                          void* context) {
    return call(__func__, [&] {
        owner_of(self).context = context;
        return owner_of(self).callback = callback;
    });
}

SLresult SetConfiguration(SLAndroidConfigurationItf self, const SLchar* key, const void* value, SLuint32 size) {
    return call(__func__, [&] {
        if (owner_of(self).realized || size != sizeof(SLint32)) return false;
        settings[reinterpret_cast<const char*>(key)] = *static_cast<const SLint32*>(value);
        return true;
    });
}

const SLObjectItf_ object_table{Realize, GetInterface, Destroy};
const SLEngineItf_ engine_table{CreateOutputMix, CreateAudioPlayer, CreateAudioRecorder};
const SLPlayItf_ play_table{SetPlayState, GetPlayState};
const SLRecordItf_ record_table{SetRecordState, GetRecordState};
const SLAndroidSimpleBufferQueueItf_ queue_table{Enqueue, Clear, RegisterCallback};
const SLAndroidConfigurationItf_ configuration_table{SetConfiguration};

Object* stream_with_buffer(SLuint32 state) {
    const auto found =
        std::ranges::find_if(objects, [&](Object* o) { return o->state == state && !o->buffers.empty(); });
    return found == objects.end() ? nullptr : *found;
}

void finish_buffer(Object& stream) {
    stream.buffers.pop_front();
    if (stream.callback) stream.callback(&stream.queue.table, stream.context);
}

} // namespace

SLresult slCreateEngine(SLObjectItf* engine, SLuint32, const SLEngineOption*, SLuint32 count, const SLInterfaceID* ids,
                        const SLboolean*) {
    return call(__func__, [&] { return &create(engine, SL_IID_ENGINE, {ids, count}); });
}

namespace com::zentravox::standin {

Control& opensl_es() {
    static Control control;
    return control;
}

std::map<std::string, int> opensl_settings() {
    const std::lock_guard lock(mutex);
    return settings;
}

std::optional<std::vector<std::int16_t>> play_buffer() {
    const std::lock_guard lock(mutex);
    Object* const player = stream_with_buffer(SL_PLAYSTATE_PLAYING);
    if (!player) return std::nullopt;
    std::vector played(player->buffers.front().begin(), player->buffers.front().end());
    finish_buffer(*player);
    return played;
}

bool record_buffer(std::span<const std::int16_t> samples) {
    const std::lock_guard lock(mutex);
    Object* const recorder = stream_with_buffer(SL_RECORDSTATE_RECORDING);
    if (!recorder || recorder->buffers.front().size() != samples.size()) return false;
    std::ranges::copy(samples, recorder->buffers.front().begin());
    finish_buffer(*recorder);
    return true;
}

} // namespace com::zentravox::standin
