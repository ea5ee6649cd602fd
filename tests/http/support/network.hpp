#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_future.hpp>
#include <cstdint>
#include <thread>
#include <utility>

namespace com::zentravox::test {

/// An I/O context with the thread that runs it, as each library has one.
class Network_Thread {
public:
    ~Network_Thread() { stop(); }

    boost::asio::io_context& io() { return m_io; }

    /// Makes the call on the thread, and waits for it.
    template <class Call>
    void run(Call call) {
        boost::asio::post(m_io, boost::asio::use_future(std::move(call))).get();
    }

    /// Abandons whatever is pending.
    void stop() {
        m_io.stop();
        if (m_thread.joinable()) m_thread.join();
    }

    /// Lets whatever is pending come to its end.
    void drain() {
        m_work.reset();
        m_thread.join();
    }

private:
    boost::asio::io_context m_io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work{m_io.get_executor()};
    std::thread m_thread{[this] { m_io.run(); }};
};

/// A loopback port that refuses connections. No other test gets it, but a program that is told to may listen on it.
class Reserved_Port {
public:
    Reserved_Port() {
        m_socket.set_option(boost::asio::socket_base::reuse_address(true));
        m_socket.bind({boost::asio::ip::address_v4::loopback(), 0});
    }

    std::uint16_t number() const { return m_socket.local_endpoint().port(); }

    bool is_listening() {
        boost::system::error_code error;
        boost::asio::ip::tcp::socket(m_io).connect(m_socket.local_endpoint(), error);
        return !error;
    }

private:
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket{m_io, boost::asio::ip::tcp::v4()};
};

} // namespace com::zentravox::test
