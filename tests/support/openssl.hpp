#pragma once

#include "base/bytes.hpp"
#include "support/process.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::test {

/// Whether the openssl program accepts a signature of a message: ECDSA over its SHA-256, or Ed25519.
/// `public_key` is a SubjectPublicKeyInfo in DER.
inline bool openssl_verifies(Byte_View public_key, Byte_View message, Byte_View signature) {
    const Temp_Folder folder;
    write_file(folder / "key", text_of(public_key));
    write_file(folder / "message", text_of(message));
    write_file(folder / "signature", text_of(signature));
    return run({"openssl", "pkeyutl", "-verify", "-rawin", "-pubin", "-keyform", "DER", "-inkey", folder / "key", "-in",
                folder / "message", "-sigfile", folder / "signature"})
               .status == 0;
}

} // namespace com::zentravox::test
