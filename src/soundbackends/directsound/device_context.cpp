#include "soundbackends/directsound/device_context.hpp"

#include <array>

#include "soundbackends/directsound/com_apartment.hpp"

namespace com::zentravox::soundbackend::directsound {

GUID parse_device_id(const std::string& device_id) {
    std::array<wchar_t, 256> wide{};
    if (const int length = utf8ToUtf16(device_id.c_str(), -1, wide.data(), wide.size()); length < 0) {
        throw Failure{length};
    }
    GUID guid{};
    check(CLSIDFromString(wide.data(), &guid), ERR_DEVICE_GUID);
    return guid;
}

DeviceContext::DeviceContext(const Opening& opening, const Host& host, Dsp_Lock& dsp_lock)
    : m_opening(opening), m_host(host), m_dsp_lock(dsp_lock) {}

int DeviceContext::open() {
    m_thread = std::thread(&DeviceContext::run, this);
    return command(State::created);
}

int DeviceContext::start() {
    return command(State::opened);
}

void DeviceContext::stop() {
    const std::lock_guard lock(m_mutex);
    if (m_state == State::running) m_command.set();
}

void DeviceContext::request_close() {
    const std::lock_guard lock(m_mutex);
    m_state = State::close_requested;
    m_command.set();
}

void DeviceContext::close() {
    request_close();
    if (m_thread.joinable()) m_thread.join();
}

int DeviceContext::command(State from) {
    std::unique_lock lock(m_mutex);
    if (m_state != from) return ERR_CALL_OUT_OF_ORDER;
    m_done.reset();
    m_command.set();
    lock.unlock();
    m_done.wait();
    lock.lock();
    return m_result;
}

void DeviceContext::run() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    const Com_Apartment apartment;
    if (!apartment.joined()) {
        if (await_command()) answer(ERR_OS_ERROR, State::failed);
        return;
    }
    if (serve_command(&DeviceContext::open_buffer, State::opened) &&
        serve_command(&DeviceContext::start_buffer, State::running)) {
        perform(&DeviceContext::int_processData);
        const int result = perform(&DeviceContext::stop_buffer);
        const std::lock_guard lock(m_mutex);
        enter(result == ERR_OK ? State::stopped : State::failed);
    }
    release();
}

bool DeviceContext::await_command() {
    m_command.wait();
    const std::lock_guard lock(m_mutex);
    if (m_state == State::close_requested) return false;
    m_command.reset();
    return true;
}

bool DeviceContext::serve_command(Action action, State on_success) {
    if (!await_command()) return false;
    const int result = perform(action);
    answer(result, result == ERR_OK ? on_success : State::failed);
    return result == ERR_OK;
}

int DeviceContext::perform(Action action) {
    return attempt(m_host, m_opening.device_id, [&] { (this->*action)(); });
}

void DeviceContext::answer(int result, State state) {
    const std::lock_guard lock(m_mutex);
    m_result = result;
    enter(state);
    m_done.set();
}

void DeviceContext::enter(State state) {
    if (m_state != State::close_requested) m_state = state;
}

DWORD DeviceContext::milliseconds_into_block(DWORD cursor) const {
    return cursor % block_size() * 1000 / (m_format.Format.nBlockAlign * m_format.Format.nSamplesPerSec);
}

void DeviceContext::warn(const std::string& text) const {
    m_host.message(MESSAGELEVEL_WARNING, text, m_opening.device_id.c_str());
}

void DeviceContext::warn_of_emulation() const {
    warn("Opening emulated direct sound device. This is bad for latency. Please enable hardware accelleration.");
}

} // namespace com::zentravox::soundbackend::directsound
