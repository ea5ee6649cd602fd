/*
 * Copies each message that reaches its sink into every capture alive at that moment. All captures
 * share one static sink, which holds their addresses: the constructor adds one, the destructor
 * removes it, and doLog() appends a record to each. The sink's mutex guards both that set and the
 * records of all captures.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_base.hpp"

namespace com::zentravox::test {

/// Collects what is logged during its life. Unlike a sink, it may come and go while other threads log.
class Log_Capture {
public:
    struct Record {
        std::string message;
        LogLevel level;
        std::string channel;
        std::uint64_t id;
        std::string line;
    };

    Log_Capture() {
        const std::lock_guard lock(sink.mutex);
        sink.captures.insert(this);
    }
    // The sink knows a capture by its address, so a copy would never be entered and would receive
    // nothing.
    Log_Capture(const Log_Capture&) = delete;
    Log_Capture& operator=(const Log_Capture&) = delete;
    ~Log_Capture() {
        const std::lock_guard lock(sink.mutex);
        sink.captures.erase(this);
    }

    // Returns a copy made under the lock, so the caller can walk through it while other threads go
    // on logging.
    std::vector<Record> records() const {
        const std::lock_guard lock(sink.mutex);
        return m_records;
    }

    /// Whether some message holds this text.
    bool contains(std::string_view text) const {
        return std::ranges::any_of(records(),
                                   [&](const Record& record) { return record.message.find(text) != text.npos; });
    }

private:
    struct Sink final : LogBase {
        void flush() override {}
        void closeLogID(std::uint64_t) override {}
        void doLog(const std::string& message, LogLevel level, const std::string& channel, std::uint64_t id,
                   const std::string&, const std::string& line) override {
            // The destructor takes the same lock, so no capture can vanish during the loop.
            const std::lock_guard lock(mutex);
            for (Log_Capture* capture : captures) capture->m_records.push_back({message, level, channel, id, line});
        }

        std::mutex mutex;
        std::set<Log_Capture*> captures;
    };

    static inline Sink sink;
    std::vector<Record> m_records;
};

} // namespace com::zentravox::test
