/*
 * Puts scripted objects in the place of DirectSound and of a few multimedia, COM and window
 * functions, so that the plug-in can be driven without real devices. Each test's constructor
 * points the_stage at its own stage, and the functions and objects here read their devices,
 * formats and planned failures from there. Creation functions hand out devices, devices hand out
 * buffers, and buffers keep their samples, cursor and running state in the stage's direction,
 * where a test can see and change them. When a test ends, the plug-in is finalized first and the
 * stage is then checked for leftovers.
 */
#include "staged_direct_sound.hpp"

#include <mmddk.h>

#include <cstring>
#include <thread>

#include "soundbackends/directsound/text.hpp"
#include "soundbackends/directsound/wave_format.hpp"

using namespace com::zentravox::soundbackend::directsound;

namespace {

// Set by Staged_Test's constructor. Everything below dereferences it unchecked, so no replaced
// function may be called before that.
Stage* the_stage = nullptr;

// Zero means that the call may go ahead. The name must match the one used by the test letter for
// letter.
HRESULT planned(const std::string& call) {
    return the_stage->planned_failure(call);
}

// Fills in a pure virtual method, without which the class could not be instantiated, and fails the
// test if the plug-in ever calls it.
#define NOT_CALLED(method, ...)                      \
    HRESULT WINAPI method(__VA_ARGS__) override {    \
        ADD_FAILURE() << #method " has been called"; \
        return E_NOTIMPL;                            \
    }

// COM's interfaces have no virtual destructors.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

template <class Interface>
class Object : public Interface {
public:
    explicit Object(std::string name) : m_name(std::move(name)) {}
    // Virtual, so that the delete in Release destroys the whole derived object. It also requires
    // the last reference to be dropped on the thread that created the object.
    virtual ~Object() { EXPECT_EQ(std::this_thread::get_id(), m_creator); }

    // Returns this object whichever interface is asked for. A planned failure leaves both the
    // reference count and the output pointer untouched.
    HRESULT WINAPI QueryInterface(REFIID, void** object) override {
        return call("QueryInterface", [&] {
            AddRef();
            *object = static_cast<Interface*>(this);
        });
    }

    ULONG WINAPI AddRef() override { return ++m_references; }

    ULONG WINAPI Release() override {
        // Kept in a local, since the member is gone once the object has deleted itself.
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    // Looks up the failure under a name such as "Buffer::Lock" and runs the effect only on
    // success, so a failed call changes neither outputs nor stage.
    HRESULT call(
        const char* method, const std::function<void()>& effect = [] {}) {
        const HRESULT result = planned(m_name + "::" + method);
        if (SUCCEEDED(result)) effect();
        return result;
    }

private:
    const std::string m_name;
    const std::thread::id m_creator = std::this_thread::get_id();
    // Held as long as the object lives. The fixture's destructor expects live_objects() to be
    // zero.
    const Stage::Counted m_counted{*the_stage};
    // The first reference belongs to whoever created the object, so one Release without any AddRef
    // deletes it.
    ULONG m_references = 1;
};

// What playback and capture buffers have in common. Calls to members of the base need "this->",
// because the base depends on the template parameter.
template <class Interface>
class Buffer : public Object<Interface> {
public:
    Buffer(const char* name, Staged_Direction& direction, const WAVEFORMATEX& format, DWORD bytes)
        : Object<Interface>(name), m_direction(direction), m_bytes(bytes) {
        keep(format);
        // Two bytes make one sample. The fill of -1 tells samples never written from silence,
        // which is 0. The memory belongs to the direction, so each new buffer replaces it, and a
        // primary buffer, with 0 bytes, empties it.
        direction.memory.assign(bytes / 2, -1);
    }

    HRESULT WINAPI GetFormat(WAVEFORMATEX* format, DWORD room, DWORD*) override {
        // Copies no more than the caller has room for, so a caller with a plain WAVEFORMATEX gets
        // just the head of an extensible format.
        return this->call("GetFormat", [&] { std::memcpy(format, &m_format, std::min<DWORD>(room, sizeof m_format)); });
    }

    HRESULT WINAPI GetCurrentPosition(DWORD* hardware, DWORD* safe) override {
        // Only successful reads are counted. The safe position is wherever the test has put the
        // cursor, and it does not advance by itself.
        return this->call("GetCurrentPosition", [&] {
            ++m_direction.cursor_reads;
            *hardware = 0;
            *safe = m_direction.cursor;
        });
    }

    /// Always in two parts.
    HRESULT WINAPI Lock(DWORD offset, DWORD bytes, void** first, DWORD* first_bytes, void** second, DWORD* second_bytes,
                        DWORD) override {
        // The range may not wrap around the end of the buffer. The first part is 100 bytes and the
        // second the rest, so more than 100 must be asked for: offset 1920 with 1920 bytes gives
        // 100 bytes at sample 960 and 1820 bytes at sample 1010.
        EXPECT_LE(offset + bytes, m_bytes);
        return this->call("Lock", [&] {
            *first_bytes = 100;
            *second_bytes = bytes - 100;
            *first = &m_direction.memory[offset / 2];
            *second = &m_direction.memory[(offset + 100) / 2];
        });
    }

    HRESULT WINAPI Unlock(void*, DWORD, void*, DWORD) override { return this->call("Unlock"); }
    HRESULT WINAPI Stop() override { return set_running("Stop", false); }

    NOT_CALLED(GetStatus, DWORD*)
    NOT_CALLED(GetObjectInPath, REFGUID, DWORD, REFGUID, void**)

protected:
    // Takes the extra bytes along that follow the header. A plain format with cbSize 0 copies 18
    // bytes, an extensible one with 22 copies 40, which is all that m_format can hold.
    void keep(const WAVEFORMATEX& format) { std::memcpy(&m_format, &format, sizeof format + format.cbSize); }

    HRESULT set_running(const char* method, bool running) {
        return this->call(method, [&] { m_direction.running = running; });
    }

    Staged_Direction& m_direction;
    const DWORD m_bytes;
    WAVEFORMATEXTENSIBLE m_format{};
};

struct Playback_Buffer final : Buffer<IDirectSoundBuffer8> {
    using Buffer::Buffer;

    HRESULT WINAPI GetCaps(DSBCAPS* capabilities) override {
        return call("GetCaps", [&] { capabilities->dwBufferBytes = m_bytes; });
    }

    // Does not go through call(), so it is made to fail by the stage's accepts function and not by
    // name.
    HRESULT WINAPI SetFormat(const WAVEFORMATEX* format) override {
        if (format->nChannels == 0 || !m_direction.accepts(*format)) return DSERR_BADFORMAT;
        keep(*format);
        return DS_OK;
    }

    // Playing without the looping flag still succeeds but leaves running false, which a test can
    // notice.
    HRESULT WINAPI Play(DWORD, DWORD, DWORD flags) override { return set_running("Play", flags == DSBPLAY_LOOPING); }

    NOT_CALLED(GetVolume, LONG*)
    NOT_CALLED(GetPan, LONG*)
    NOT_CALLED(GetFrequency, DWORD*)
    NOT_CALLED(Initialize, IDirectSound*, const DSBUFFERDESC*)
    NOT_CALLED(SetCurrentPosition, DWORD)
    NOT_CALLED(SetVolume, LONG)
    NOT_CALLED(SetPan, LONG)
    NOT_CALLED(SetFrequency, DWORD)
    NOT_CALLED(Restore, void)
    NOT_CALLED(SetFX, DWORD, DSEFFECTDESC*, DWORD*)
    NOT_CALLED(AcquireResources, DWORD, DWORD, DWORD*)
};

struct Capture_Buffer final : Buffer<IDirectSoundCaptureBuffer8> {
    using Buffer::Buffer;

    HRESULT WINAPI GetCaps(DSCBCAPS*) override { return call("GetCaps"); }
    HRESULT WINAPI Start(DWORD flags) override { return set_running("Start", flags == DSCBSTART_LOOPING); }

    NOT_CALLED(Initialize, IDirectSoundCapture*, const DSCBUFFERDESC*)
    NOT_CALLED(GetFXStatus, DWORD, DWORD*)
};

struct Playback_Device final : Object<IDirectSound8> {
    Playback_Device() : Object("Playback") {}

    HRESULT WINAPI GetCaps(DSCAPS* capabilities) override {
        // Both fields are filled in before the planned failure is looked up, so they are set even
        // when the call fails.
        capabilities->dwFlags = the_stage->emulated ? DSCAPS_EMULDRIVER : 0;
        capabilities->dwMaxSecondarySampleRate = the_stage->highest_rate;
        return call("GetCaps");
    }

    HRESULT WINAPI SetCooperativeLevel(HWND window, DWORD level) override {
        // Needs a window that really exists, which is why create_window makes one.
        EXPECT_TRUE(IsWindow(window) && level == DSSCL_PRIORITY);
        return call("SetCooperativeLevel");
    }

    HRESULT WINAPI GetSpeakerConfig(DWORD* speakers) override {
        return call("GetSpeakerConfig", [&] { *speakers = the_stage->speakers; });
    }

    HRESULT WINAPI CreateSoundBuffer(const DSBUFFERDESC* wish, IDirectSoundBuffer** buffer, IUnknown*) override {
        return call("CreateSoundBuffer", [&] {
            // The primary buffer starts at 22050 Hz, stereo, 8 bits, and the wished format is not
            // read for it, since DirectSound wants that pointer null there. Other formats are then
            // tried through SetFormat.
            IDirectSoundBuffer8* const created =
                wish->dwFlags & DSBCAPS_PRIMARYBUFFER
                    ? new Playback_Buffer("Primary", the_stage->playback, pcm_format(22050, 2, 8), 0)
                    : new Playback_Buffer("Buffer", the_stage->playback, *wish->lpwfxFormat, wish->dwBufferBytes);
            // The newer interface begins with the older one's methods, but is not declared as derived from it.
            *buffer = reinterpret_cast<IDirectSoundBuffer*>(created);
        });
    }

    NOT_CALLED(DuplicateSoundBuffer, IDirectSoundBuffer*, IDirectSoundBuffer**)
    NOT_CALLED(Compact, void)
    NOT_CALLED(SetSpeakerConfig, DWORD)
    NOT_CALLED(Initialize, const GUID*)
    NOT_CALLED(VerifyCertification, DWORD*)
};

struct Capture_Device final : Object<IDirectSoundCapture> {
    Capture_Device() : Object("Capture") {}

    HRESULT WINAPI GetCaps(DSCCAPS* capabilities) override {
        return call("GetCaps", [&] { capabilities->dwFormats = the_stage->capture_formats; });
    }

    HRESULT WINAPI CreateCaptureBuffer(const DSCBUFFERDESC* wish, IDirectSoundCaptureBuffer** buffer,
                                       IUnknown*) override {
        // Capture has no primary buffer to try formats on, so an unwanted one is refused here,
        // before any planned failure is looked up.
        if (!the_stage->capture.accepts(*wish->lpwfxFormat)) return DSERR_BADFORMAT;
        return call("CreateCaptureBuffer", [&] {
            *buffer = new Capture_Buffer("Buffer", the_stage->capture, *wish->lpwfxFormat, wish->dwBufferBytes);
        });
    }

    NOT_CALLED(Initialize, const GUID*)
};

// Returns a copy, so that the mutex is not held while callbacks run and a test may change the list
// meanwhile.
std::vector<Staged_Direction::Device> devices_of(const Staged_Direction& direction) {
    const std::lock_guard lock(the_stage->devices_mutex);
    return direction.devices;
}

HRESULT enumerate(const char* call, const Staged_Direction& direction, LPDSENUMCALLBACKW visit, void* context) {
    // Counted before the failure is looked up, so failed enumerations count too.
    ++the_stage->enumerations;
    if (const HRESULT failure = planned(call)) return failure;
    // Like the real function, begins with an entry for the default device that has no GUID.
    visit(nullptr, L"Primary Sound Driver", L"", context);
    for (const auto& [number, name] : devices_of(direction)) {
        // Only the first field is set and the rest are zero, which matches Staged_Test::id. The
        // GUID is a local, so the pointer is good only during the visit.
        GUID guid{number};
        visit(&guid, name.c_str(), L"", context);
    }
    return DS_OK;
}

template <Staged_Direction Stage::*direction>
UINT WINAPI count_devices() {
    return devices_of(the_stage->*direction).size();
}

template <Staged_Direction Stage::*direction, class Handle>
MMRESULT WINAPI ask_mapper(Handle, UINT message, DWORD_PTR index, DWORD_PTR) {
    const auto devices = devices_of(the_stage->*direction);
    // Answers one question, the default device for voice communication, with the number of the
    // first device in the list.
    if (message != DRVM_MAPPER_CONSOLEVOICECOM_GET || devices.empty()) return MMSYSERR_NODRIVER;
    *reinterpret_cast<DWORD*>(index) = devices.front().number;
    return MMSYSERR_NOERROR;
}

template <int step>
MMRESULT WINAPI count_period(UINT period) {
    // The product is unsigned, but adding it to the signed counter wraps back: -1 times 5 is
    // 4294967291, which counts as -5. Matching begins and ends therefore sum to zero.
    the_stage->timer_periods += step * period;
    return MMSYSERR_NOERROR;
}

HRESULT WINAPI join_com(void* reserved, DWORD model) {
    // Looked up in the library itself, because a call by name would go through the replaced
    // pointer and end up here again.
    static const auto real = reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"ole32"), "CoInitializeEx"));
    // Not for the monitor's thread, which would use up the failure that is meant for a device's.
    if (GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_TIME_CRITICAL) {
        if (const HRESULT failure = planned("CoInitializeEx")) return failure;
    }
    return reinterpret_cast<decltype(&join_com)>(real)(reserved, model);
}

HWND WINAPI create_window(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND parent, HMENU, HINSTANCE, void*) {
    if (planned("CreateWindowExW")) return nullptr;
    // The requested class and title are ignored in favour of a class that Windows itself provides.
    // The ANSI function is used because the wide one leads back here.
    return CreateWindowExA(0, "BUTTON", "", 0, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
}

} // namespace

extern "C" {

// What the headers declare as imported is called through these pointers.
auto __imp_waveOutGetNumDevs = &count_devices<&Stage::playback>;
auto __imp_waveInGetNumDevs = &count_devices<&Stage::capture>;
auto __imp_waveOutMessage = &ask_mapper<&Stage::playback, HWAVEOUT>;
auto __imp_waveInMessage = &ask_mapper<&Stage::capture, HWAVEIN>;
auto __imp_timeBeginPeriod = &count_period<1>;
auto __imp_timeEndPeriod = &count_period<-1>;
auto __imp_CoInitializeEx = &join_com;
auto __imp_CreateWindowExW = &create_window;

HRESULT WINAPI DirectSoundEnumerateW(LPDSENUMCALLBACKW visit, void* context) {
    return enumerate(__func__, the_stage->playback, visit, context);
}

HRESULT WINAPI DirectSoundCaptureEnumerateW(LPDSENUMCALLBACKW visit, void* context) {
    return enumerate(__func__, the_stage->capture, visit, context);
}

HRESULT WINAPI GetDeviceID(const GUID* role, GUID* device) {
    if (const HRESULT failure = planned(__func__)) return failure;
    // Any role other than voice playback is answered from the capture devices.
    const auto devices = devices_of(*role == DSDEVID_DefaultVoicePlayback ? the_stage->playback : the_stage->capture);
    if (devices.empty()) return DSERR_NODRIVER;
    *device = {devices.front().number};
    return DS_OK;
}

// Ignores which device is asked for, since all devices of a direction share one state.
HRESULT WINAPI DirectSoundCreate8(const GUID*, IDirectSound8** device, IUnknown*) {
    if (const HRESULT failure = planned(__func__)) return failure;
    *device = new Playback_Device;
    return DS_OK;
}

HRESULT WINAPI DirectSoundCaptureCreate8(const GUID*, IDirectSoundCapture8** device, IUnknown*) {
    if (const HRESULT failure = planned(__func__)) return failure;
    *device = new Capture_Device;
    return DS_OK;
}
}

Staged_Test::Staged_Test() {
    the_stage = &stage;
}

// Finalizes before checking, so that the plug-in has released its objects and timer periods by
// then. The stage and host are still alive, as members are destroyed after this body.
Staged_Test::~Staged_Test() {
    zvxsoundbackend_finalize(handle);
    EXPECT_EQ(stage.live_objects(), 0);
    EXPECT_EQ(stage.timer_periods, 0);
}

int Staged_Test::initialize() {
    const auto callbacks = host.callbacks();
    return zvxsoundbackend_initialize(&handle, &callbacks);
}

// For example, 1 becomes "{00000001-0000-0000-0000-000000000000}", the GUID under which enumerate
// reports device 1.
std::string Staged_Test::id(DWORD number) {
    return guidToString({number});
}
