/*
 * Runs an io_context on named threads that can be stopped and started again. A work guard keeps
 * the threads alive while the queue is empty; stop releases it and joins them once the work has
 * run out, whereas interrupt halts the context first and leaves queued handlers for a later start.
 */
#include "common/threads/io_thread.hpp"

#include <exception>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "common/threads/thread_helper.hpp"
#include "log/log.hpp"

namespace com::zentravox {

using boost::asio::io_context;

struct Io_Thread::State {
    void run() {
        ThreadHelper::setThreadName(name);
        // An exception from a handler leaves run() without stopping the context, so the loop logs
        // it and goes back in. Running out of work does stop the context, which ends the thread.
        while (!context.stopped()) {
            try {
                context.run();
            } catch (const std::exception& failure) {
                Log_Channel{}.error("Exception on thread ", name, ": ", failure.what());
            }
        }
    }

    std::string name;
    io_context context;
    std::optional<boost::asio::executor_work_guard<io_context::executor_type>> work;
    std::vector<std::thread> threads;
};

Io_Thread::Io_Thread(std::string name) : m_state(std::make_unique<State>()) {
    m_state->name = std::move(name);
}

Io_Thread::~Io_Thread() {
    stop();
}

void Io_Thread::start(std::size_t thread_count) {
    // A context that has stopped stays so until restarted, and State::run would return at once.
    // The guard must also exist before the threads, or an empty queue would end them.
    m_state->context.restart();
    m_state->work.emplace(m_state->context.get_executor());
    while (m_state->threads.size() < thread_count) m_state->threads.emplace_back(&State::run, m_state.get());
}

void Io_Thread::stop() {
    m_state->work.reset();
    for (auto& thread : m_state->threads) thread.join();
    // Leaves nothing to join, so the destructor may call stop again.
    m_state->threads.clear();
}

void Io_Thread::interrupt() {
    m_state->context.stop();
    stop();
}

io_context& Io_Thread::context() {
    return m_state->context;
}

void Io_Thread::post(std::function<void()> work) {
    boost::asio::post(m_state->context, std::move(work));
}

} // namespace com::zentravox
