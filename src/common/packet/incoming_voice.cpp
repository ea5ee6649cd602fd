/*
 * Decodes received voice and whisper packets in place and builds a voice packet from a bare frame.
 * Offsets come from Voice_Layout, seen from the sending side. Each whisper getter starts a new
 * reader at the targets, so the getters share no position and can run in any order.
 * isValidPacket() has to hold before them, and the target form decides between the list getters
 * and group().
 */
#include "common/packet/incoming_voice.hpp"

#include <algorithm>

#include "log/log.hpp"

namespace com::zentravox {

namespace {

template <class Id>
std::vector<Id> read_ids(Byte_Reader& reader, std::size_t count) {
    std::vector<Id> ids(count);
    for (Id& id : ids) id = reader.big_endian<Id>();
    return ids;
}

} // namespace

std::uint16_t IncomingVoicePacket::getVoiceDataFromClientID() const {
    // A client receives from the server, so the talker stands in the voice fields; a server takes
    // the sender itself.
    return role() == Role::client ? u16_at(Voice_Layout::talker_offset) : getClientID();
}

Voice_Content IncomingVoicePacket::content() const {
    return {.data = getVoiceData(),
            .voice_packet_id = getVoiceDataFromChunkID(),
            .codec = getCodec(),
            .codec_version = getCodecVersion(),
            .frames = getNumberVoicePackets(),
            .unencrypted = isUnencrypted(),
            .latency_deviation = getLatencyDeviation()};
}

void IncomingVoicePacket::forceToEndOfTransmission() {
    // Only the voice bytes go: the header, flags and whatever follows the voice stay.
    const auto voice = m_data.begin() + static_cast<std::ptrdiff_t>(getHeaderSize());
    m_data.erase(voice, voice + static_cast<std::ptrdiff_t>(getVoiceDataSize()));
}

std::size_t IncomingVoiceWhisperPacket::getWhisperChannelListSize() const {
    return lists().byte();
}

std::size_t IncomingVoiceWhisperPacket::getWhisperClientListSize() const {
    // The counts lie side by side, channels first, so the last one is that of the clients.
    return lists().array<Voice_Layout::list_counts_size>().back();
}

std::vector<std::uint64_t> IncomingVoiceWhisperPacket::getWhisperChannelList() const {
    Byte_Reader reader = lists();
    reader.skip(Voice_Layout::list_counts_size);
    return read_ids<std::uint64_t>(reader, getWhisperChannelListSize());
}

std::vector<std::uint16_t> IncomingVoiceWhisperPacket::getWhisperClientList() const {
    Byte_Reader reader = lists();
    // The client IDs follow the channel IDs: with 3 channels, 24 bytes are skipped after the
    // counts.
    reader.skip(Voice_Layout::list_counts_size + getWhisperChannelListSize() * sizeof(std::uint64_t));
    return read_ids<std::uint16_t>(reader, getWhisperClientListSize());
}

Byte_Reader IncomingVoiceWhisperPacket::lists() const {
    ZVX_ASSERT(isChannelClientTarget(), "InPacket");
    return Byte_Reader(layout().targets());
}

Whisper_Group IncomingVoiceWhisperPacket::group() const {
    ZVX_ASSERT(!isChannelClientTarget(), "InPacket");
    Byte_Reader reader(layout().targets());
    // Braced initializers are evaluated left to right, which keeps these reads in wire order.
    return {.type = reader.byte(), .target_mode = reader.byte(), .target_id = reader.big_endian<std::uint64_t>()};
}

FakeIncomingVoicePacket::FakeIncomingVoicePacket(Byte_View frame, std::uint16_t voice_packet_id, std::uint8_t codec)
    : IncomingVoicePacket(Role::client, Bytes(Voice_Layout::fixed_header_size + frame.size())) {
    // The receiving role is client, so the fields lie behind a server's header. Bytes not written
    // here keep their initial zero.
    store_big_endian(&m_data[wire::header_size(Role::server)], voice_packet_id);
    m_data[Voice_Layout::codec_offset] = codec;
    std::ranges::copy(frame, m_data.begin() + Voice_Layout::fixed_header_size);
    m_State = State::READABLE;
}

} // namespace com::zentravox
