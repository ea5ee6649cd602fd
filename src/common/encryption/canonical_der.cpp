#include "common/encryption/canonical_der.hpp"

#include <stdexcept>

#include "crypto_backend/aesni/tomcrypt.hpp"
#include "crypto_backend/der/ecc_records.hpp"

namespace com::zentravox {
namespace {

using namespace zentravox3::voxnative_crypto;

template <typename Record>
Bytes rewritten(Byte_View der, void (*adjust)(Record&) = nullptr) {
    try {
        Record record;
        record.read(der);
        if (adjust != nullptr) adjust(record);
        return der_encode(record);
    } catch (const std::runtime_error&) {
        return {};
    } catch (const std::logic_error&) {
        return {};
    }
}

} // namespace

Bytes canonical_ecc_key(Byte_View der) {
    return rewritten<Key_Record<ECC_MAXSIZE>>(der);
}

Bytes canonical_ecc_signature(Byte_View der) {
    return rewritten<Signature_Record<ECC_MAXSIZE>>(der);
}

Bytes canonical_encrypted_key(Byte_View der) {
    return rewritten<Encrypted_Key_Record>(
        der, [](Encrypted_Key_Record& record) { record.ephemeral_key = canonical_ecc_key(record.ephemeral_key); });
}

} // namespace com::zentravox
