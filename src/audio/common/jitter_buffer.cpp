/*
 * Orders one talker's frames with libspeex's jitter buffer, which works in timestamps. put() turns
 * a chunk ID into a timestamp and stores codec and frame as one entry; pull() takes out what is
 * due, and one of the ticks then closes that period before the next pull. One mutex covers the
 * library's buffer, the unwrapping of IDs and the end marker, so that other threads may put while
 * one pulls.
 */
#include "audio/common/jitter_buffer.hpp"

#include <speex/speex_jitter.h>

#include <algorithm>
#include <new>

#include "audio/common/frame_decoder.hpp"
#include "log/log.hpp"

// The library is left to copy each frame. Were it handed objects to own, it would lose those that come too late: it
// neither stores nor destroys them, and does not say so.

namespace com::zentravox::audio {
namespace {

constexpr int frame_units = DecodeBase::getUnitsPerPacket();
constexpr int talking_margin = frame_units;
constexpr int ending_margin = 0; // What is left of a transmission plays out without extra delay.
constexpr int max_late_percent = 1;

Jitter_Buffer::Status status_of(int status) {
    if (status == JITTER_BUFFER_OK) return Jitter_Buffer::Status::frame;
    if (status == JITTER_BUFFER_MISSING) return Jitter_Buffer::Status::missing;
    ZVX_ASSERT(status == JITTER_BUFFER_INSERTION, decode_log_channel);
    return Jitter_Buffer::Status::insertion;
}

} // namespace

void Jitter_Buffer::Destroy::operator()(JitterBuffer* buffer) const {
    jitter_buffer_destroy(buffer);
}

Jitter_Buffer::Jitter_Buffer() : m_buffer(jitter_buffer_init(frame_units)) {
    if (!m_buffer) throw std::bad_alloc();
    adapt_delay(); // The first call switches the library's own adaptation off.
    control(JITTER_BUFFER_SET_MARGIN, talking_margin);
    control(JITTER_BUFFER_SET_MAX_LATE_RATE, max_late_percent);
}

void Jitter_Buffer::put(std::uint16_t chunk_id, unsigned codec, Byte_View frame) {
    if (frame.size() > max_frame_size) return;
    Entry entry;
    entry[0] = static_cast<std::uint8_t>(codec);
    std::ranges::copy(frame, entry.begin() + 1);

    const std::lock_guard lock(m_mutex);
    if (m_end.pending()) {
        // Further end markers are dropped while one is pending, so the first one's timestamp
        // stands.
        if (frame.empty()) return;
        control(JITTER_BUFFER_SET_MARGIN, talking_margin);
    }
    const JitterBufferPacket packet{
        .data = reinterpret_cast<char*>(entry.data()),
        .len = static_cast<spx_uint32_t>(1 + frame.size()),
        .timestamp = static_cast<spx_uint32_t>(m_chunk_ids.unwrap(chunk_id) * frame_units),
        .span = frame_units,
    };
    if (frame.empty()) {
        m_end.add(packet.timestamp);
        control(JITTER_BUFFER_SET_MARGIN, ending_margin);
    }
    jitter_buffer_put(m_buffer.get(), &packet);
}

Jitter_Buffer::Pull Jitter_Buffer::pull() {
    JitterBufferPacket packet{.data = reinterpret_cast<char*>(m_pulled.data()), .len = sizeof(Entry)};
    spx_int32_t start_offset = 0;
    Pull pull{};

    const std::lock_guard lock(m_mutex);
    pull.status = status_of(jitter_buffer_get(m_buffer.get(), &packet, frame_units, &start_offset));
    // If a packet starts half a period before the playing position, the offset of -frame_units / 2
    // plus a span of frame_units leaves only half a period, and both kinds of tick are skipped.
    m_period_short = start_offset + static_cast<int>(packet.span) < frame_units;
    if (pull.status == Status::frame) {
        pull.codec = m_pulled[0];
        // The length went in as the room in m_pulled and came back as that of the entry. Without
        // the codec byte, an end marker gives an empty view.
        pull.frame = Byte_View(m_pulled).subspan(1, packet.len - 1);
    }
    pull.nothing_left = control(JITTER_BUFFER_GET_AVAILABLE_COUNT) == 0;
    // Read before the check below, because that check forgets an end that has been passed. The two
    // flags together show whether this pull did so.
    pull.end_was_pending = m_end.pending();
    pull.last_before_end = m_end.isLastPacketBeforeEndOfTransmission(packet.timestamp);
    pull.end_still_pending = m_end.pending();
    return pull;
}

void Jitter_Buffer::tick() {
    const std::lock_guard lock(m_mutex);
    if (!m_period_short) jitter_buffer_tick(m_buffer.get());
}

void Jitter_Buffer::tick_with_remaining_span(unsigned units) {
    const std::lock_guard lock(m_mutex);
    if (!m_period_short) jitter_buffer_remaining_span(m_buffer.get(), units);
}

bool Jitter_Buffer::adapt_delay() {
    const std::lock_guard lock(m_mutex);
    return jitter_buffer_update_delay(m_buffer.get(), nullptr, nullptr) > 0;
}

int Jitter_Buffer::waiting_frames() const {
    const std::lock_guard lock(m_mutex);
    return control(JITTER_BUFFER_GET_AVAILABLE_COUNT);
}

// Takes no lock: callers hold m_mutex, except the constructor, whose object no other thread knows
// yet. The library reads or writes through the pointer, so the answer to a query comes back in the
// value.
int Jitter_Buffer::control(int request, std::int32_t value) const {
    jitter_buffer_ctl(m_buffer.get(), request, &value);
    return value;
}

} // namespace com::zentravox::audio
