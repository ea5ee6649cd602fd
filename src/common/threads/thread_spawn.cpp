/*
 * Starts POSIX threads with a chosen stack size. The body travels to the new thread in a heap
 * record, and the returned handle either joins the thread or detaches it on destruction.
 */
#include "common/threads/thread_spawn.hpp"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "log/log.hpp"

namespace com::zentravox {
namespace {

using Body = std::function<void()>;

constexpr Log_Channel logger{};
constexpr std::size_t smallest_stack_size = 16384;

void* run_body(void* start_record) {
    // The new thread owns the record and frees it, with all the body has captured, when the body
    // returns.
    const std::unique_ptr<Body> body(static_cast<Body*>(start_record));
    (*body)();
    return nullptr;
}

} // namespace

ThreadSpawnHandle ThreadSpawn(Body body, std::size_t stack_size) {
    auto start_record = std::make_unique<Body>(std::move(body));

    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes)) logger.critical("Failure during pthread_attr_init ", error);
    // Raises small requests, so 4096 becomes 16384. Failure is only a warning, as the thread can
    // still run with the default size.
    if (const int error = pthread_attr_setstacksize(&attributes, std::max(stack_size, smallest_stack_size))) {
        logger.warning("Could not set the stack size via pthread_attr_setstacksize ", error);
    }

    pthread_t thread;
    // Ownership is released because the new thread may finish, and delete the record, before
    // pthread_create returns.
    if (const int error = pthread_create(&thread, &attributes, run_body, start_record.release())) {
        if (error == EAGAIN) logger.critical("Failure during pthread_create, error = EAGAIN");
        logger.critical("Failure during pthread_create ", error);
    }
    pthread_attr_destroy(&attributes);
    return ThreadSpawnHandle(thread);
}

ThreadSpawnHandle::~ThreadSpawnHandle() {
    if (!m_thread) return;
    if (const int error = pthread_detach(*m_thread)) logger.warning("Could not run pthread_detach ", error);
}

void ThreadSpawnHandle::join() {
    if (!m_thread) return;
    if (const int error = pthread_join(*m_thread, nullptr)) logger.critical("Failure during pthread_join ", error);
    // A joined thread must not be detached or joined again; emptying the handle turns both into
    // no-ops.
    m_thread.reset();
}

} // namespace com::zentravox
