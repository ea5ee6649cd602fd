#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "common/errors/error.hpp"

namespace com::zentravox::audio {

class I_Sound_Backend;

/// The loaded backends in load order, and the lock that keeps all their processing out.
class Sound_Device_Manager_Base {
public:
    /// While it lives, no backend renders or delivers sound, no custom device is served and no device notification is
    /// handled. It is the outermost lock of the audio layer, and it never nests: a thread that holds one and asks for
    /// another gets a std::system_error, and so does one in a backend's processing call.
    class [[nodiscard]] Lock {
    public:
        explicit Lock(Sound_Device_Manager_Base* manager);
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        ~Lock();

    private:
        Sound_Device_Manager_Base* m_manager;
        std::size_t m_locked_backends;
    };

    /// Marks a backend's thread while it calls us. The host's callbacks on it run inside the library's work. While
    /// the backend asks for sound or delivers it, it holds its processing lock, so that thread can take no Lock then.
    class [[nodiscard]] Backend_Call {
    public:
        enum Kind { processing, other };

        explicit Backend_Call(Kind kind);
        Backend_Call(const Backend_Call&) = delete;
        Backend_Call& operator=(const Backend_Call&) = delete;
        ~Backend_Call();

    private:
        Kind m_kind;
    };

    static bool is_backend_calling_on_this_thread();

    /// Returns when every backend has released the devices closed so far. It needs no lock.
    Error waitForClosedDevices();

protected:
    Sound_Device_Manager_Base() = default;
    ~Sound_Device_Manager_Base() = default;

    /// Under a Lock, which does not extend to the new backend.
    void add_backend(I_Sound_Backend& backend, const Lock&);

    /// Without a Lock. No later one touches any backend.
    void forget_backends();

    bool is_locked_by_this_thread() const { return m_holder == std::this_thread::get_id(); }

    /// Runs work that takes a Lock: at once or, if this thread holds one, as soon as that ends.
    void run_unlocked(std::function<void()> work);

private:
    /// Makes a Lock exclusive even where no backend has a processing lock. It guards the members below.
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_holder;
    std::vector<I_Sound_Backend*> m_load_order;
    std::vector<std::function<void()>> m_postponed;
};

} // namespace com::zentravox::audio
