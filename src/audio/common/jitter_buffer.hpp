#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "audio/common/chunk_id_unwrapper.hpp"
#include "audio/common/end_marker.hpp"
#include "base/bytes.hpp"

struct JitterBuffer_;

namespace com::zentravox::audio {

/// Orders and times the frames of one talker. Any threads may put frames in while one takes them out.
///
/// By itself it lengthens its delay only where a frame is missing anyway. The decoder asks for all other changes, and
/// so can keep them out of speech.
class Jitter_Buffer {
public:
    enum class Status {
        frame,    ///< The frame that is due.
        missing,  ///< That frame is lost or late.
        insertion ///< A period is to be invented, to lengthen the delay.
    };

    struct Pull {
        Status status;
        unsigned codec;
        Byte_View frame; ///< Empty where the talker ended a transmission. Valid until the next pull.
        bool nothing_left;
        bool last_before_end;   ///< A transmission ends right after this period.
        bool end_was_pending;   ///< An end of transmission was known before this pull,
        bool end_still_pending; ///< and playing has not passed it.
    };

    Jitter_Buffer();

    /// Copies a frame in. An empty one marks the end of a transmission.
    void put(std::uint16_t chunk_id, unsigned codec, Byte_View frame);

    Pull pull();

    /// Ends the period of the last pull.
    void tick();
    void tick_with_remaining_span(unsigned units);

    /// Moves the delay towards what the network needs. True if that skipped sound.
    bool adapt_delay();

    int waiting_frames() const;

private:
    /// More than a datagram carries. A longer frame is treated as lost.
    static constexpr std::size_t max_frame_size = 1500;

    /// The codec, and then the frame: so that not even an end marker is a block without bytes.
    using Entry = std::array<std::uint8_t, 1 + max_frame_size>;

    struct Destroy {
        void operator()(JitterBuffer_* buffer) const;
    };

    int control(int request, std::int32_t value = 0) const;

    Entry m_pulled{};

    mutable std::mutex m_mutex;
    std::unique_ptr<JitterBuffer_, Destroy> m_buffer;
    Chunk_Id_Unwrapper m_chunk_ids;
    EOSTBuffer m_end;

    /// The last pull gave less than a period, as one can after a leap of the IDs. A tick would then make the library
    /// complain on the process's standard error, so it is left out: the next one makes up for it.
    bool m_period_short = false;
};

} // namespace com::zentravox::audio
