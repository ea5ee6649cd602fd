/*
 * Finds the hash implementation for an ASN.1 object identifier by a linear search through a
 * constant table that pairs arcs with factory functions.
 */
#include "crypto_backend/hasher_registry.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace com::zentravox3::voxnative_crypto {
namespace {

struct Registered_Hash {
    std::span<const std::uint32_t> object_identifier;
    std::unique_ptr<BaseHasher> (*make)(const Cryptlib&);
};

// Gives each arc list an array with static storage, so that the spans in the constant table have
// something lasting to point to.
template <std::uint32_t... Arcs>
constexpr std::array object_identifier_of{Arcs...};

template <std::size_t Bits>
std::unique_ptr<BaseHasher> make_sha(const Cryptlib& cryptlib) {
    return std::make_unique<Sha<Bits>>(cryptlib);
}

constexpr std::array hasher_registry{
    Registered_Hash{object_identifier_of<1, 3, 14, 3, 2, 26>, &make_sha<160>},
    Registered_Hash{object_identifier_of<2, 16, 840, 1, 101, 3, 4, 2, 4>, &make_sha<224>},
    Registered_Hash{object_identifier_of<2, 16, 840, 1, 101, 3, 4, 2, 1>, &make_sha<256>},
    Registered_Hash{object_identifier_of<2, 16, 840, 1, 101, 3, 4, 2, 2>, &make_sha<384>},
    Registered_Hash{object_identifier_of<2, 16, 840, 1, 101, 3, 4, 2, 3>, &make_sha<512>},
};

} // namespace

std::unique_ptr<BaseHasher> make_hasher(std::span<const std::uint32_t> object_identifier, const Cryptlib& cryptlib) {
    for (const Registered_Hash& hash : hasher_registry) {
        // `equal` compares lengths too, so a mere prefix such as 2.16.840 matches nothing. The
        // factory runs only for the entry that matched.
        if (std::ranges::equal(hash.object_identifier, object_identifier)) return hash.make(cryptlib);
    }
    throw std::invalid_argument("unknown oid");
}

} // namespace com::zentravox3::voxnative_crypto
