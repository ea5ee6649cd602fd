/*
 * Turns log messages about lost connections into short causes and counts them. Two message forms
 * are recognised by how they start and by a marker phrase inside them; other messages are ignored.
 * The tally's mutex covers both counting and printing.
 */
#include "support/drop_cause.hpp"

namespace com::zentravox::bench {

std::optional<std::string_view> drop_cause(std::string_view message) {
    constexpr std::string_view dropped = "because of ";
    constexpr std::string_view declared = " dead because ";
    std::string_view cause;
    if (const auto at = message.find(dropped); message.starts_with("Dropping client ") && at != message.npos) {
        // The figures that follow differ from client to client.
        cause = message.substr(at + dropped.size());
        // "because of resend timeout 12" leaves "resend timeout " here, and the loop below trims
        // the space. Without a digit the whole rest stays.
        cause = cause.substr(0, cause.find_first_of("0123456789"));
    } else if (const auto from = message.find(declared); message.starts_with("Declaring") && from != message.npos) {
        cause = message.substr(from + declared.size());
    } else {
        return std::nullopt;
    }
    while (cause.ends_with(' ') || cause.ends_with('.')) cause.remove_suffix(1);
    return cause;
}

void Drop_Tally::add(std::string_view message) {
    const auto cause = drop_cause(message);
    if (!cause) return;
    const std::lock_guard lock(m_mutex);
    // The cause is only a view into the message, so the map keeps its own copy.
    ++m_counts[std::string(*cause)];
}

std::string Drop_Tally::text() const {
    const std::lock_guard lock(m_mutex);
    std::string result;
    for (const auto& [cause, count] : m_counts) {
        result += (result.empty() ? "" : ", ") + std::to_string(count) + ' ' + cause;
    }
    return result.empty() ? "none" : result;
}

} // namespace com::zentravox::bench
