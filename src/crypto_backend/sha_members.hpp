#pragma once

#include "crypto_backend/sha.hpp"

// The members of `Sha` that need the backend. A backend includes this once, after it has defined `Sha_Impl`.
namespace com::zentravox3::voxnative_crypto {

template <std::size_t Bits>
auto Sha<Bits>::hash(const Cryptlib& /*cryptlib*/, const std::uint8_t* data, std::size_t length) -> Digest {
    Sha_Impl<Bits> digest;
    digest.update(data, length);
    return digest.finish();
}

template <std::size_t Bits>
Sha<Bits>::Sha(const Cryptlib& /*cryptlib*/) : m_impl(std::make_unique<Sha_Impl<Bits>>()) {}

template class Sha<160>;
template class Sha<224>;
template class Sha<256>;
template class Sha<384>;
template class Sha<512>;

} // namespace com::zentravox3::voxnative_crypto
