#include "audio/playback/wave/async_file_io_thread.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <tuple>
#include <utility>

#include "common/threads/thread_helper.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

void read_some(Async_File_State& file) {
    const ssize_t count = ::read(file.descriptor, file.buffer->bufferData() + file.done, file.remaining);
    if (count > 0) {
        file.done += static_cast<std::uint32_t>(count);
        file.remaining -= static_cast<std::uint32_t>(count);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        file.failed = true; // The end of a file counts as readable, so waiting for more would spin.
    }
}

void deliver(Async_File_State& file) {
    const std::lock_guard completion_runs(file.callback_mutex);
    std::unique_lock lock(file.state_mutex);
    const auto completion = std::exchange(file.completion, nullptr);
    auto buffer = std::move(file.buffer);
    const bool success = !file.failed;
    const std::uint32_t bytes = success ? file.done : 0;
    lock.unlock();
    if (completion) completion(success, bytes, std::move(buffer));
}

} // namespace

Async_File_State::~Async_File_State() {
    if (descriptor != -1) ::close(descriptor);
}

ASyncFileWorkThreadPool::ASyncFileWorkThreadPool() {
    for (ThreadSpawnHandle& worker : m_workers) worker = ThreadSpawn(this, &ASyncFileWorkThreadPool::run);
}

ASyncFileWorkThreadPool::~ASyncFileWorkThreadPool() {
    {
        const std::lock_guard lock(m_mutex);
        m_terminate = true;
    }
    m_posted.notify_all();
    for (ThreadSpawnHandle& worker : m_workers) worker.join();
}

void ASyncFileWorkThreadPool::post(std::shared_ptr<Async_File_State> file) {
    const std::lock_guard lock(m_mutex);
    ZVX_ASSERT(!m_terminate, async_file_log_channel);
    m_queue.push_back(std::move(file));
    m_posted.notify_one();
}

void ASyncFileWorkThreadPool::run() {
    ThreadHelper::setThreadName("zvx wave worker");
    while (const auto file = wait_for_file()) deliver(*file);
}

std::shared_ptr<Async_File_State> ASyncFileWorkThreadPool::wait_for_file() {
    std::unique_lock lock(m_mutex);
    m_posted.wait(lock, [this] { return m_terminate || !m_queue.empty(); });
    if (m_queue.empty()) return nullptr;
    auto file = std::move(m_queue.front());
    m_queue.pop_front();
    return file;
}

ASyncFileIOThread::ASyncFileIOThread() {
    std::array<int, 2> ends{};
    if (::pipe(ends.data()) != 0) return;
    for (const int end : ends) {
        ::fcntl(end, F_SETFL, O_NONBLOCK);
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    m_wake_reader = ends[0];
    m_wake_writer = ends[1];
    m_thread = ThreadSpawn(this, &ASyncFileIOThread::run);
}

ASyncFileIOThread::~ASyncFileIOThread() {
    if (m_wake_reader == -1) return;
    {
        const std::lock_guard lock(m_mutex);
        m_terminate = true;
    }
    wake();
    m_thread.join();
    ::close(m_wake_reader);
    ::close(m_wake_writer);
}

bool ASyncFileIOThread::add_operation(std::shared_ptr<Async_File_State> file, std::uint32_t bytes) {
    if (!m_thread.joinable()) return false;
    file->remaining = bytes;
    file->done = 0;
    file->failed = false;

    const std::lock_guard lock(m_mutex);
    m_ops.push_back(std::move(file));
    wake();
    return true;
}

void ASyncFileIOThread::cancel_operation(Async_File_State& file) {
    file.failed = true;
    wake();
}

void ASyncFileIOThread::wake() {
    // A pipe that is too full for this wakes the thread just as well.
    std::ignore = ::write(m_wake_writer, "", 1);
}

void ASyncFileIOThread::run() {
    ThreadHelper::setThreadName("zvx wave reader");
    for (Files files; collect_unfinished(files);) read_ready(files);
}

/// Hands the requests that have ended to the workers, and lists the others. False when the thread is to end.
bool ASyncFileIOThread::collect_unfinished(Files& files) {
    files.clear();
    const std::lock_guard lock(m_mutex);
    for (auto& file : m_ops) {
        if (file->failed || file->remaining == 0) {
            m_pool.post(std::move(file));
        } else {
            files.push_back(std::move(file));
        }
    }
    m_ops = files;
    return !m_terminate;
}

void ASyncFileIOThread::read_ready(const Files& files) {
    constexpr int no_time_out = -1;
    std::vector<pollfd> watched;
    for (const auto& file : files) watched.push_back({.fd = file->descriptor, .events = POLLIN});
    watched.push_back({.fd = m_wake_reader, .events = POLLIN});
    if (::poll(watched.data(), watched.size(), no_time_out) == -1) {
        if (errno == EINTR) return;
        for (const auto& file : files) file->failed = true;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (watched[i].revents != 0) read_some(*files[i]);
    }
    std::array<char, 64> wake_calls{};
    if (watched.back().revents != 0) std::ignore = ::read(m_wake_reader, wake_calls.data(), wake_calls.size());
}

} // namespace com::zentravox::audio
