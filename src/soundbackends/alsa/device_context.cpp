#include "soundbackends/alsa/device_context.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "soundbackends/alsa/threads.hpp"

namespace com::zentravox::soundbackend::alsa {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds longest_wait = 20ms;
constexpr std::chrono::milliseconds pause_when_idle = 2ms;
constexpr std::chrono::milliseconds pause_when_resuming = 20ms;

/// ALSA's meanings for two error numbers.
constexpr int over_or_underrun = -EPIPE;
constexpr int suspended = -ESTRPIPE;

void close_descriptor(int& descriptor) {
    if (descriptor >= 0) ::close(std::exchange(descriptor, -1));
}

} // namespace

DeviceContext::DeviceContext(const Opening& opening, const Host& host, Processing_Lock& processing_lock)
    : m_opening(opening), m_host(host), m_processing_lock(processing_lock) {}

DeviceContext::~DeviceContext() {
    for (int& end : m_stop_pipe) close_descriptor(end);
}

int DeviceContext::open() {
    if (::pipe2(m_stop_pipe.data(), O_CLOEXEC) != 0) {
        m_host.error("pipe failed");
        return ERR_OS_ERROR;
    }
    if (!openStream(parse_device_id(m_opening.device_id))) return ERR_ALSA;
    m_buffer.resize(m_stream.buffer_frames * format().channels);
    return ERR_OK;
}

int DeviceContext::start() {
    if (m_thread.joinable()) return ERR_ALREADY_STARTED;
    if (!pcm()) return ERR_START;
    if (!onStart()) return ERR_ALSA;
    try {
        m_thread = std::thread(&DeviceContext::run, this);
    } catch (const std::system_error&) {
        snd_pcm_drop(pcm());
        m_stream.pcm.reset();
        m_host.error("pthread_create");
        return ERR_START;
    }
    return ERR_OK;
}

int DeviceContext::stop() {
    if (!m_thread.joinable()) return ERR_OK;
    m_stop.request_stop();
    // The pipe is empty and its reader is ours, so this cannot fail; if it did, the thread's wait would time out.
    [[maybe_unused]] const auto written = ::write(m_stop_pipe[1], "", 1);
    try {
        m_thread.join();
    } catch (const std::system_error&) {
        m_host.error("pthread_join");
        return ERR_STOP;
    }
    // Draining a capture stream can wait for a reader, and there is none any more.
    if (m_opening.type == DEVICETYPE_PLAYBACK) succeeded(m_host, "snd_pcm_drain", snd_pcm_drain(pcm()));
    m_stream.pcm.reset();
    return ERR_OK;
}

std::unique_lock<Processing_Lock> DeviceContext::waitForDspLock() {
    return m_processing_lock.lock_unless_stopped(m_stop.get_token());
}

bool DeviceContext::transfer(std::span<std::int16_t> block) {
    while (!block.empty()) {
        const snd_pcm_sframes_t moved = m_stream.transfer(block.data(), frames_in(block));
        if (moved > 0) {
            block = block.subspan(moved * format().channels);
            continue;
        }
        const bool transient = moved == 0 || moved == -EAGAIN || moved == -EINTR;
        if (m_stop.stop_requested() || (!transient && !recover(moved))) return false;
    }
    return true;
}

void DeviceContext::run() {
    block_sigpipe_on_this_thread();
    make_this_thread_real_time();
    try {
        if (find_descriptors()) processLoop();
    } catch (const std::bad_alloc&) {
        m_host.error("malloc failed");
    }
}

bool DeviceContext::find_descriptors() {
    const int count = snd_pcm_poll_descriptors_count(pcm());
    if (count <= 0) {
        m_host.error("Invalid poll descriptors count");
        return false;
    }
    m_descriptors.assign(count + 1, {m_stop_pipe[0], POLLIN, 0});
    return succeeded(m_host, "Unable to obtain poll descriptors for playback:",
                     snd_pcm_poll_descriptors(pcm(), &m_descriptors[1], count));
}

void DeviceContext::processLoop() {
    // A playback stream stands still, and may never signal, until its buffer has been filled once.
    if (m_opening.type == DEVICETYPE_PLAYBACK && !process(m_buffer)) return;
    while (wait_for_stream() && serve_stream()) {
    }
}

bool DeviceContext::wait_for_stream() {
    if (::poll(m_descriptors.data(), m_descriptors.size(), longest_wait.count()) > 0) {
        // A device made in software goes on signalling until it has been shown its events.
        unsigned short events = 0;
        snd_pcm_poll_descriptors_revents(pcm(), &m_descriptors[1], m_descriptors.size() - 1, &events);
    }
    return !m_stop.stop_requested();
}

bool DeviceContext::serve_stream() {
    const snd_pcm_sframes_t available = snd_pcm_avail(pcm());
    switch (snd_pcm_state(pcm())) {
        case SND_PCM_STATE_PREPARED:
        case SND_PCM_STATE_RUNNING: break;
        case SND_PCM_STATE_XRUN: return recover(over_or_underrun);
        case SND_PCM_STATE_PAUSED:
        case SND_PCM_STATE_SUSPENDED: return recover(suspended);
        default:
            m_host.error(m_opening.type == DEVICETYPE_PLAYBACK ? "playback is in invalid state"
                                                               : "capture is in invalid state");
            return false;
    }
    if (available < 0) return recover(available);
    if (available == 0) return pause(pause_when_idle);
    return process(std::span(m_buffer).first(std::min<std::size_t>(available * format().channels, m_buffer.size())));
}

bool DeviceContext::pause(std::chrono::milliseconds duration) {
    ::poll(m_descriptors.data(), 1, static_cast<int>(duration.count()));
    return !m_stop.stop_requested();
}

bool DeviceContext::recover(long error) {
    if (error == suspended) return resume() && afterRecovery();
    if (error != over_or_underrun) return succeeded(m_host, "unrecoverable error", error);
    return succeeded(m_host, "Can't recovery from underrun, prepare failed", snd_pcm_prepare(pcm())) && afterRecovery();
}

bool DeviceContext::resume() {
    int result = 0;
    while ((result = snd_pcm_resume(pcm())) == -EAGAIN) {
        if (!pause(pause_when_resuming)) return false;
    }
    return result >= 0 || succeeded(m_host, "Can't recovery from suspend, prepare failed", snd_pcm_prepare(pcm()));
}

} // namespace com::zentravox::soundbackend::alsa
