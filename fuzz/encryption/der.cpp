// Keys, signatures and wrapped keys as a peer sends them: through our reader, and on into libtomcrypt.
#include <cstdlib>
#include <stdexcept>

#include "common/encryption/crypt.hpp"
#include "common/encryption/key_manager.hpp"
#include "crypto_backend/der/ecc_records.hpp"

using namespace com::zentravox;
using namespace com::zentravox3::voxnative_crypto;

namespace {

/// What was read encodes to a form that reads back whole, and the same.
template <typename Record>
void check_round_trip(Byte_View input) {
    Bytes encoded;
    try {
        Record record;
        record.read(input);
        encoded = der_encode(record);
    } catch (const std::runtime_error&) {
        return;
    } catch (const std::logic_error&) {
        return;
    }
    Record again;
    if (!again.read(encoded).empty() || der_encode(again) != encoded) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Byte_View input(data, size);
    check_round_trip<Key_Record<32>>(input);
    check_round_trip<Key_Record<48>>(input);
    check_round_trip<Signature_Record<32>>(input);
    check_round_trip<Encrypted_Key_Record>(input);

    static KeyManager own(RandomNumberTSPWrapper::getRandomNumber());
    static const Ecc_Key own_public = Ecc_Key::from_text(own.getPublicKey());
    static const Bytes own_signature = own.sign(nullptr, 0);
    if (own_public.verify({}, input)) std::abort();

    const std::string text = Crypt::encodeBase64(input);
    if (Ecc_Key::from_text(text).verify({}, own_signature)) std::abort();
    std::uint8_t secret[32];
    unsigned long secret_size = sizeof secret;
    static_cast<void>(own.getSharedSecret(text, secret, secret_size));
    return 0;
}
