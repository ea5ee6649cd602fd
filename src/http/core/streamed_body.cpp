#include "http/core/streamed_body.hpp"

#include <algorithm>
#include <utility>

namespace com::zentravox::http {

void Streamed_Body::begin_read(std::span<std::byte> buffer) {
    m_user_buffer = buffer;
    m_user_buffer_filled = 0;
    m_pending_body_offset += fill(std::string_view(m_pending_body).substr(m_pending_body_offset));
    if (m_pending_body_offset == m_pending_body.size()) {
        m_pending_body.clear();
        m_pending_body_offset = 0;
    }
}

std::size_t Streamed_Body::end_read() {
    m_user_buffer = {};
    return std::exchange(m_user_buffer_filled, 0);
}

void Streamed_Body::append(std::string_view data) {
    m_pending_body += data.substr(fill(data));
}

std::size_t Streamed_Body::fill(std::string_view data) {
    const auto room = m_user_buffer.subspan(m_user_buffer_filled);
    const auto fitting = std::as_bytes(std::span(data)).first(std::min(data.size(), room.size()));
    std::ranges::copy(fitting, room.begin());
    m_user_buffer_filled += fitting.size();
    return fitting.size();
}

} // namespace com::zentravox::http
