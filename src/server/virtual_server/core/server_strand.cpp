/*
 * Queues work on an Asio strand and charges its cost to the client until it has run. `post` adds
 * the cost and `settle` takes the same amount off again, also when the work has thrown a standard
 * exception. The mutex guards the costs and is not held while work runs, so work may queue more.
 * Each handler shares ownership of the queue, which therefore lives until its last work is done.
 */
#include "server/virtual_server/core/server_strand.hpp"

#include <exception>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "log/log.hpp"

namespace com::zentravox::server {

class Server_Strand::Queue : public std::enable_shared_from_this<Queue> {
public:
    explicit Queue(boost::asio::io_context& io) : m_strand(io.get_executor()) {}

    void post(ClientID client, std::size_t cost, Work work, Work on_overflow) {
        const std::lock_guard lock(m_mutex);
        Backlog& backlog = m_backlogs[client];
        if (backlog.overflowed) return;
        backlog.cost += cost;
        // With a cost of 1,048,000 waiting, another 1,000 makes 1,049,000, which is above the
        // limit of 1,048,576. `on_overflow` then takes the place of that work, and later calls
        // return above.
        backlog.overflowed = backlog.cost > backlog_limit;
        // Posting under the mutex keeps the strand in the order of admission. It cannot deadlock
        // with `settle`, because `post` never runs the handler inside the call.
        boost::asio::post(m_strand, [self = shared_from_this(), client, cost,
                                     admitted = std::move(backlog.overflowed ? on_overflow : work)] {
            run(admitted);
            self->settle(client, cost);
        });
    }

    bool is_backed_up(ClientID client) const {
        const std::lock_guard lock(m_mutex);
        const auto backlog = m_backlogs.find(client);
        return backlog != m_backlogs.end() && backlog->second.cost > backlog_limit / 2;
    }

private:
    struct Backlog {
        std::size_t cost = 0;
        bool overflowed = false;
    };

    // The threads belong to all servers, and an exception that left one would end the host's process.
    static void run(const Work& work) {
        try {
            work();
        } catch (const std::exception& failure) {
            Log_Channel{"VirtualServerBase"}.error("command failed: ", failure.what());
        }
    }

    void settle(ClientID client, std::size_t cost) {
        const std::lock_guard lock(m_mutex);
        // Erasing the entry also resets `overflowed`. A client that went over the limit is thus
        // served again only when all it had waiting, `on_overflow` included, has run.
        if ((m_backlogs[client].cost -= cost) == 0) m_backlogs.erase(client);
    }

    boost::asio::strand<boost::asio::io_context::executor_type> m_strand;

    mutable std::mutex m_mutex;
    std::unordered_map<ClientID, Backlog> m_backlogs;
};

Server_Strand::Server_Strand(boost::asio::io_context& io) : m_queue(std::make_shared<Queue>(io)) {}

void Server_Strand::post(ClientID client, std::size_t text_size, Work work, Work on_overflow) {
    m_queue->post(client, text_size + work_overhead, std::move(work), std::move(on_overflow));
}

bool Server_Strand::is_backed_up(ClientID client) const {
    return m_queue->is_backed_up(client);
}

} // namespace com::zentravox::server
