#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace com::zentravox::bench {

/// Why a packet engine gave up a connection, from the record that it logs then: "ping timeout", "resend timeout",
/// "send queue was full" and so on. Nothing for any other record.
std::optional<std::string_view> drop_cause(std::string_view message);

/// Counts the connections given up, by cause, from log records of any thread.
class Drop_Tally {
public:
    void add(std::string_view message);

    /// As "3 resend timeout, 1 ping timeout", or "none".
    std::string text() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, int, std::less<>> m_counts;
};

} // namespace com::zentravox::bench
