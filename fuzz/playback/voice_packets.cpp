// Sends voice packets through the decoders to a device, and checks that every talker comes to an end.
//
// The input is a run of records: a control byte, the packet's ID (2), its codec, its number of frames, the size of its
// voice, and the voice. The control byte holds the talker (2 bits), whether it whispers (1), the gain mode (2) and the
// number of periods to play afterwards (3).

#include <cstdlib>

#include "support/playback_rig.hpp"

namespace {

using namespace com::zentravox;

constexpr int max_packets = 40;

/// Enough for a prebuffer and the period in which a talker ends.
constexpr int periods_to_drain = 4;

void send_packet(test::Playback_Rig& rig, Byte_Reader& input) {
    const std::uint8_t control = input.byte();
    Voice_Content voice;
    voice.voice_packet_id = input.big_endian<std::uint16_t>();
    voice.codec = input.byte() % 8;
    voice.frames = input.byte() % 8;
    const std::size_t size = input.byte();
    voice.data = input.take(std::min(size, input.remaining()));

    rig.engine->set_config_value(rig.id, "agc", control & 0x08 ? "1" : "0");
    rig.engine->set_config_value(rig.id, "agc_experimental_mode", control & 0x10 ? "1" : "0");
    rig.receive(test::received_voice(voice, control & 0x03, control & 0x04));
    for (int periods = control >> 5; periods > 0; --periods) rig.render();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    test::Fake_Connection_Audio connection;
    test::Playback_Rig rig(connection);
    Byte_Reader input({data, size});
    for (int packet = 0; packet < max_packets && !input.at_end(); ++packet) send_packet(rig, input);

    rig.decoders->notifyAboutEndOfAllTransmission(rig.id);
    for (int period = 0; period < periods_to_drain; ++period) rig.render();
    if (!rig.engine->is_shutdown_complete(rig.id)) std::abort();
    return 0;
}
