#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace boost::asio {
class io_context;
}

namespace com::zentravox {

/// An I/O context with one thread of its own, which runs what is posted in the order of posting.
class Io_Thread {
public:
    explicit Io_Thread(std::string name);
    Io_Thread(const Io_Thread&) = delete;
    Io_Thread& operator=(const Io_Thread&) = delete;
    ~Io_Thread();

    /// Throws `std::system_error` when no thread can be had. With more threads than one there is no order.
    void start(std::size_t thread_count = 1);

    /// Waits until the context has run out of work, so cancel its timers and sockets first. Does nothing unless the
    /// thread runs, and is not for the thread itself.
    void stop();

    /// The same, but waits only for the handlers that are running. The others stay in the context.
    void interrupt();

    boost::asio::io_context& context();

    /// Any thread may post. What is posted while the thread does not run waits for it.
    void post(std::function<void()> work);

private:
    struct State;
    const std::unique_ptr<State> m_state;
};

} // namespace com::zentravox
