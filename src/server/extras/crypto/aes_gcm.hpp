#pragma once

#include <cstddef>

#include "base/bytes.hpp"

namespace com::zentravox {

/// Both are empty after a failure.
struct Aes_Gcm_Result {
    Bytes data;
    Bytes tag;
};

/// AES-GCM in one call, under a key of 16, 24 or 32 bytes. Needs `tc_register`.
///
/// Decrypting does NOT authenticate: it gives the tag of what was received, and the caller must compare that with the
/// tag that came with the message before trusting the data.
Aes_Gcm_Result aes_gcm_crypt(Byte_View key, Byte_View iv, Byte_View additional, Byte_View input, bool encrypt,
                             std::size_t tag_length);

} // namespace com::zentravox
