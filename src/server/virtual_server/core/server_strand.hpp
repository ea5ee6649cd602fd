#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "common/chanclients/ids.hpp"

namespace boost::asio {
class io_context;
}

namespace com::zentravox::server {

/// Runs the commands and logins of one virtual server one after another, in the order of their arrival, and never
/// inside the call that queues them. Any thread may queue; the work may outlive this object.
///
/// Clients can send faster than the host answers, so what each has waiting is limited.
class Server_Strand {
public:
    using Work = std::function<void()>;

    /// In bytes, for each client and for all that have no ID yet.
    static constexpr std::size_t backlog_limit = 1024 * 1024;

    /// What a piece of work counts for beyond the text that it holds.
    static constexpr std::size_t work_overhead = 256;

    explicit Server_Strand(boost::asio::io_context& io);

    /// Work beyond the limit is dropped, and so is all that follows until the client's backlog is cleared. In place of
    /// the first that is dropped, `on_overflow` is queued.
    void post(ClientID client, std::size_t text_size, Work work, Work on_overflow);

    /// Whether the client's backlog has reached half its limit. Its transport then takes no more of its commands, and
    /// holds those that it has taken until this turns false; the rest is for what it hands over meanwhile.
    bool is_backed_up(ClientID client) const;

private:
    class Queue;
    const std::shared_ptr<Queue> m_queue;
};

} // namespace com::zentravox::server
