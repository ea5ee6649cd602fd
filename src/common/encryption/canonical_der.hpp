#pragma once

#include "base/bytes.hpp"

// The only way by which DER from outside may reach libtomcrypt. Its decoder advances by the length that an element
// should have had, so a badly encoded number makes it read far beyond the input.
//
// Each function gives the record at the start of `der` in its shortest encoding, or no bytes if there is none.
namespace com::zentravox {

Bytes canonical_ecc_key(Byte_View der);
Bytes canonical_ecc_signature(Byte_View der);
Bytes canonical_encrypted_key(Byte_View der);

} // namespace com::zentravox
