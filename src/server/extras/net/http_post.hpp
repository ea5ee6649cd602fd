#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "common/threads/thread_spawn.hpp"

namespace com::zentravox {

/// Sends form posts over plain HTTP from a thread of its own, one at a time and in order. Nobody learns the outcome.
class HTTPPost {
public:
    /// @param patience  The time that one post may take, from connecting to the first bytes of the reply.
    explicit HTTPPost(std::uint16_t port = 80, std::chrono::milliseconds patience = std::chrono::seconds(10));

    /// Attempts every queued post first.
    ~HTTPPost();

    /// Blanks in the form become '+'; any other encoding is the caller's.
    void post(std::string host, std::string path, std::string form);

    /// Returns when every post has been attempted.
    void waitUntilEmpty();

    /// Sends on the calling thread. False if no connection came about, or if host or path holds a line break.
    bool sendPost(const std::string& host, const std::string& path, const std::string& form) const;

private:
    struct Item {
        std::string host;
        std::string path;
        std::string form;
    };

    void run();

    const std::uint16_t m_port;
    const std::chrono::milliseconds m_patience;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::deque<Item> m_ItemList; ///< A post stays at the front while it is sent.

    ThreadSpawnHandle m_worker;
};

} // namespace com::zentravox
