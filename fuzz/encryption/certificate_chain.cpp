// A chain as a server sends it. One that reads must serialize to the same bytes, and its keys must be safe to derive.
#include <cstdlib>

#include "common/encryption/certificates/certificate_data.hpp"

using namespace com::zentravox3::certificates;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const com::zentravox3::voxnative_crypto::Cryptlib cryptlib;
    Ed25519::initialize(cryptlib);
    ErrorCode error{};
    const Certificate_Data peer(get_zentravox_root_key(), data, static_cast<unsigned>(size), {}, {}, error);
    Ed25519::finalize();
    if (error) return 0;

    if (!std::ranges::equal(peer.clone().get_certificate_chain().serialized(), std::span(data, size))) std::abort();
    if (Certificate_Checker last; peer.get_certificate_checker_from_end(0, last) == ErrorCode::OK) {
        last.check_website_address("a.example");
        if (write_certificate(*last.cert()).size() > last.cert()->raw_size()) std::abort();
    }
    return 0;
}
