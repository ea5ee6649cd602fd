#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <functional>
#include <utility>

#include "http/core/executor_interface.hpp"

namespace com::zentravox::http {

/// Runs completions on an I/O context.
class BoostExecutorInterface final : public ExecutorInterface {
public:
    explicit BoostExecutorInterface(boost::asio::io_context& io) : m_io(io) {}

private:
    // Queued even on the context's own thread: whoever starts or cancels a request may hold a lock that its completion
    // takes, and a chain of reads that complete at once must not deepen the stack.
    void execute(std::function<void()> call) const override { boost::asio::post(m_io, std::move(call)); }

    boost::asio::io_context& m_io;
};

} // namespace com::zentravox::http
