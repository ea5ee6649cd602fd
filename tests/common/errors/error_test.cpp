/*
 * Checks the texts and numbers of the public error codes and, while compiling, the byte swap of
 * ntoh_uint64.
 */
#include "common/errors/error.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "base/byte_order.hpp"
#include "common/errors/error_parser.hpp"

namespace com::zentravox {
namespace {

TEST(Error, EveryCodeHasAText) {
    const std::pair<unsigned, const char*> cases[] = {
        {0x0000, "ok"},
        {0x0004, "ok"},
        {0x0005, "unknown error code"},
        {0x0006, "out of memory"},
        {0x0008, "unknown error code"},
        {0x0408, "unknown error code"},
        {0x0409, "server is not running"},
        {0x0b00, "unknown error code"},
        {0x0c00, "invalid message id"},
        {0x1110, "not connected"},
        {0x1600, "unknown error code"},
        {0x10001, "unknown error code"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(CustomErrors::getGlobalErrorMsg(code), text) << code;
}

TEST(Error, OnlyZeroIsSuccess) {
    // An Error converts to true when its code is not zero, and that includes ok_0x0003.
    EXPECT_FALSE(Error{});
    EXPECT_TRUE(Error::ok_0x0003);
    EXPECT_TRUE(Error::from_code(0x10000));
}

TEST(Error, CertificateCodesTranslate) {
    // Codes 5, 107 and 116 fall back to 0x0704. The gap at 107 uses up no public code: 106 gives
    // 0x1309 and 108 gives 0x130a.
    const std::pair<int, unsigned> cases[] = {{0, 0},        {1, 0x1300},   {4, 0x1303},   {5, 0x0704},
                                              {101, 0x1304}, {106, 0x1309}, {107, 0x0704}, {108, 0x130a},
                                              {115, 0x1311}, {116, 0x0704}};
    for (const auto& [certificate_code, code] : cases)
        EXPECT_EQ(Error_Parser::certificate_error_code_to_public_error(certificate_code).code(), code);
}

// Holds on a little-endian host, where all eight bytes change places.
static_assert(ntoh_uint64(0x0102030405060708) == 0x0807060504030201);

} // namespace
} // namespace com::zentravox
