#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "audio/capture/capture_edit_callback.hpp"
#include "audio/capture/capture_process_sound_info.hpp"
#include "audio/common/connection_audio.hpp"
#include "audio/common/device_manager_interface.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::audio {

class Capture_Thread;
class Encode_Base;
class PreProcessBase;
struct Capture_Registration;

/// The capture manager as a connection sees it.
class Capture_Manager_Base : public I_Device_Manager {
public:
    /// While it is held, no other thread processes a block or changes a registration. It may be nested.
    ///
    /// Every operation that changes a registration takes it. It ranks above a connection's mutexes and the device
    /// table's lock, so whoever holds one of those during such a call must have taken this lock first.
    class SoundProcessLock {
    public:
        explicit SoundProcessLock(Capture_Manager_Base* manager) : m_lock(manager->m_sound_process_mutex) {}

    private:
        std::lock_guard<std::recursive_mutex> m_lock;
    };

    /// Follows a channel's codec and quality; `encoder` is written when the encoder is replaced.
    /// False, with nothing changed, without a registration or when the new encoder cannot be made.
    virtual bool switchCodec(I_Connection_Audio* connection, unsigned codec, unsigned quality,
                             Encode_Base*& encoder) = 0;

    /// Makes the connection the one that captures from its device; the one before it gets `onCaptureDeviceClosed`.
    virtual Error setActive(I_Connection_Audio* connection) = 0;

private:
    std::recursive_mutex m_sound_process_mutex;
};

/// Keeps an encoder and a pre-processor for every connection that wants to send voice, decides which one captures
/// from each device, and drives the captured blocks through them on the capture thread.
///
/// The queries wait for no sound processing and may be called with any lock held.
class Capture_Manager final : public Capture_Manager_Base {
public:
    /// Either callback may be null.
    Capture_Manager(Capture_Edit_Callback raw_edit_callback, Capture_Edit_Callback processed_edit_callback);
    ~Capture_Manager() override;

    /// Registers the connection on an open device and activates it. When only the activation fails, the registration
    /// stays. The two objects handed out belong to the registration.
    Error register_device(PreProcessBase*& pre_processor, Encode_Base*& encoder, I_Connection_Audio* connection,
                          unsigned codec, unsigned quality, const std::string& mode, const std::string& device_id,
                          int sample_rate, int channels, bool uses_default_device);
    Device_Ident unregister_device(I_Connection_Audio* connection) override;
    bool switchCodec(I_Connection_Audio* connection, unsigned codec, unsigned quality, Encode_Base*& encoder) override;
    Error setActive(I_Connection_Audio* connection) override;

    /// A device went away or came back. Returns the connection that stopped capturing, or the one to activate again.
    I_Connection_Audio* set_temp_enabled_state(const std::string& mode, const std::string& device_id, bool enable);

    /// Moves the registrations that follow the mode's default device, whichever device each is on.
    /// `moved_connection` is written when one of them was capturing.
    void switch_default_device(const std::string& mode, const std::string& new_device_id,
                               const std::string& old_device_id, I_Connection_Audio*& moved_connection, int sample_rate,
                               int channels);

    /// A device was opened again in another format.
    void update_device(const std::string& mode, const std::string& device_id, int sample_rate, int channels);

    /// Hands a block to the capture thread. Backends call it on their own threads; it does no audio work.
    void enqueue_process_sound(std::unique_ptr<Capture_Process_Sound_Info> block);

    /// What the capture thread does with each block. One from a device that nobody captures from is dropped.
    void process_sound(const Capture_Process_Sound_Info& block);

    bool device_registered(const Device_Ident& device) const override;
    Device_Registration_State get_device_registration_state(const Device_Ident& device) const override;
    Current_Device get_current_device(I_Connection_Audio* connection) const override;
    bool is_capturing(I_Connection_Audio* connection) const;
    bool is_echo_cancelled(I_Connection_Audio* connection) const;
    std::set<I_Connection_Audio*> get_all_capturing_sch() const;
    I_Connection_Audio* get_capturing_sch(const std::string& mode, const std::string& device_id) const;

private:
    /// Shared only with a block in progress, during which a host callback may close the device.
    using Registration = std::shared_ptr<Capture_Registration>;

    /// The caller holds either lock.
    Registration find(I_Connection_Audio* connection) const;
    Registration capturing_from(const Device_Ident& device) const;

    /// The caller holds `SoundProcessLock`. Starting fails for an unusable format; resuming logs that.
    bool start_capturing(const Registration& registration);
    void resume_capturing(const Registration& registration);

    /// The caller holds `SoundProcessLock`. Both stop the capture, and return whether there was one.
    bool stop_capturing(Capture_Registration& registration);
    bool move_to(Capture_Registration& registration, const Device_Ident& device, int sample_rate, int channels);

    const Capture_Edit_Callback m_raw_edit_callback;
    const Capture_Edit_Callback m_processed_edit_callback;

    /// Guards, for the queries, both maps and each registration's device. Writers hold `SoundProcessLock` too, so
    /// either lock is enough for reading. No connection is ever called under it.
    mutable std::mutex m_registration_mutex;
    std::unordered_map<I_Connection_Audio*, Registration> m_sch_device_list;
    /// The registrations that have a capture object.
    std::map<Device_Ident, Registration> m_capturing_devices;

    /// The device of the block in progress, under `SoundProcessLock`.
    Device_Ident m_block_device;

    /// Last, so that it stops first.
    std::unique_ptr<Capture_Thread> m_thread;
};

} // namespace com::zentravox::audio
