#pragma once

namespace com::zentravox {

/// Where our algorithms stand in libtomcrypt's tables.
struct Tomcrypt_Indices {
    int rijndael;
    int sha1;
    int sha256;
    int sha512;
    int yarrow;
};

/// Sets libtomcrypt up on the first call, from any thread: the math layer, "rijndael" (on the processor's AES
/// instructions where it has them), the three hashes and Yarrow. Everything in this folder calls it by itself.
///
/// Register nothing elsewhere: the tables have no lock.
const Tomcrypt_Indices& initialize_tomcrypt();

/// The same, but a failed registration is not critical: it leaves a negative index.
const Tomcrypt_Indices& try_initialize_tomcrypt();

} // namespace com::zentravox
