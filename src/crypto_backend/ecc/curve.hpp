#pragma once

#include <mbedtls/ecp.h>

#include "base/bytes.hpp"
#include "crypto_backend/mbedtls/mbedtls_error.hpp"
#include "crypto_backend/mbedtls/mbedtls_object.hpp"
#include "crypto_backend/random.hpp"

/// Our byte values in the forms that mbedtls computes with.
namespace com::zentravox3::voxnative_crypto::curve {

/// mbedtls caches tables inside a group without a lock, so each operation loads its own.
template <std::size_t Size>
struct Group : Mbedtls_Object<mbedtls_ecp_group, mbedtls_ecp_group_init, mbedtls_ecp_group_free> {
    static_assert(Size == 32 || Size == 48);

    Group() {
        check_mbedtls(mbedtls_ecp_group_load(get(), Size == 32 ? MBEDTLS_ECP_DP_SECP256R1 : MBEDTLS_ECP_DP_SECP384R1));
    }
};

inline void load(mbedtls_mpi& number, zentravox::Byte_View digits) {
    check_mbedtls(mbedtls_mpi_read_binary(&number, digits.data(), digits.size()));
}

template <std::size_t Size>
std::array<std::uint8_t, Size> digits_of(const mbedtls_mpi& number) {
    std::array<std::uint8_t, Size> digits;
    check_mbedtls(mbedtls_mpi_write_binary(&number, digits.data(), digits.size()));
    return digits;
}

struct Integer : Mbedtls_Object<mbedtls_mpi, mbedtls_mpi_init, mbedtls_mpi_free> {
    Integer() = default;
    explicit Integer(zentravox::Byte_View digits) { load(*get(), digits); }
};

struct Point : Mbedtls_Object<mbedtls_ecp_point, mbedtls_ecp_point_init, mbedtls_ecp_point_free> {
    Point() = default;
    Point(zentravox::Byte_View x, zentravox::Byte_View y) {
        load(get()->X, x);
        load(get()->Y, y);
        check_mbedtls(mbedtls_mpi_lset(&get()->Z, 1));
    }
};

/// The random function for mbedtls; its context is a `Random`.
inline int draw_random(void* random, unsigned char* buffer, std::size_t count) noexcept {
    try {
        static_cast<Random*>(random)->get_bytes(buffer, count);
        return 0;
    } catch (const std::exception&) {
        return MBEDTLS_ERR_ECP_RANDOM_FAILED;
    }
}

} // namespace com::zentravox3::voxnative_crypto::curve
