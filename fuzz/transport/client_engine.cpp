/*
 * Plays each input as an Engine_Script against the client of a fresh pair, in its server's name.
 */
#include "engine_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace com::zentravox;
    test::Engine_Pair pair;
    test::Engine_Script(pair, pair.client, pair.server.address).play(Byte_Reader({data, size}));
    return 0;
}
