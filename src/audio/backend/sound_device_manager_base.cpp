#include "audio/backend/sound_device_manager_base.hpp"

#include <system_error>
#include <utility>

#include "audio/backend/i_sound_backend.hpp"

namespace com::zentravox::audio {
namespace {

constinit thread_local unsigned backend_calls = 0;
constinit thread_local unsigned processing_calls = 0;

} // namespace

Sound_Device_Manager_Base::Backend_Call::Backend_Call(Kind kind) : m_kind(kind) {
    ++backend_calls;
    if (kind == processing) ++processing_calls;
}

Sound_Device_Manager_Base::Backend_Call::~Backend_Call() {
    --backend_calls;
    if (m_kind == processing) --processing_calls;
}

bool Sound_Device_Manager_Base::is_backend_calling_on_this_thread() {
    return backend_calls > 0;
}

Sound_Device_Manager_Base::Lock::Lock(Sound_Device_Manager_Base* manager) : m_manager(manager) {
    // Such as a host's callback within the sound that a device asks for, which would wait for itself: for this Lock
    // inside a custom device's period, for the backend's own processing lock inside a backend's.
    if (manager->is_locked_by_this_thread() || processing_calls > 0)
        throw std::system_error(make_error_code(std::errc::resource_deadlock_would_occur));
    manager->m_mutex.lock();
    manager->m_holder = std::this_thread::get_id();
    m_locked_backends = manager->m_load_order.size();
    for (I_Sound_Backend* backend : manager->m_load_order) backend->lock_dsp();
}

Sound_Device_Manager_Base::Lock::~Lock() {
    while (m_locked_backends != 0) m_manager->m_load_order[--m_locked_backends]->unlock_dsp();
    const auto postponed = std::exchange(m_manager->m_postponed, {});
    m_manager->m_holder = std::thread::id();
    m_manager->m_mutex.unlock();
    for (const auto& work : postponed) work();
}

Error Sound_Device_Manager_Base::waitForClosedDevices() {
    for (I_Sound_Backend* backend : m_load_order) backend->wait_for_closed_devices();
    return Error::ok;
}

void Sound_Device_Manager_Base::add_backend(I_Sound_Backend& backend, const Lock&) {
    m_load_order.push_back(&backend);
}

void Sound_Device_Manager_Base::forget_backends() {
    const std::lock_guard lock(m_mutex);
    m_load_order.clear();
}

void Sound_Device_Manager_Base::run_unlocked(std::function<void()> work) {
    if (is_locked_by_this_thread()) {
        m_postponed.push_back(std::move(work));
    } else {
        work();
    }
}

} // namespace com::zentravox::audio
