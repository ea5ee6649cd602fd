#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace com::zentravox::http {

/// Carries the body of a streamed reply into its reader's buffers. Only what does not fit is kept.
class Streamed_Body {
public:
    /// Takes the reader's next buffer, and fills it with the bytes that were kept.
    void begin_read(std::span<std::byte> buffer);
    /// Lets go of the buffer, and tells how many bytes it got.
    std::size_t end_read();

    void append(std::string_view data);

    bool has_room() const { return m_user_buffer_filled < m_user_buffer.size(); }
    bool has_pending() const { return !m_pending_body.empty(); }

private:
    std::size_t fill(std::string_view data);

    std::span<std::byte> m_user_buffer;
    std::size_t m_user_buffer_filled = 0;
    std::string m_pending_body;
    std::size_t m_pending_body_offset = 0;
};

} // namespace com::zentravox::http
