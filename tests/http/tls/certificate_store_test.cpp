/*
 * Checks where a new TLS context looks for trusted certificates by pointing the two environment
 * variables at good, broken and missing paths. Each case sets or clears both variables, so nothing
 * carries over from the case before.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "http/support/certificates.hpp"
#include "http/tls/mbedtls/mbedtls_error.hpp"
#include "http/tls/tls_engine.hpp"

namespace com::zentravox::http {
namespace {

/// An empty path leaves its variable unset.
boost::system::error_code load_store(const std::filesystem::path& folder, const std::filesystem::path& file) {
    for (const auto& [name, path] : {std::pair("SSL_CERT_DIR", folder), std::pair("SSL_CERT_FILE", file)}) {
        path.empty() ? ::unsetenv(name) : ::setenv(name, path.c_str(), /*overwrite=*/1);
    }
    boost::system::error_code error;
    make_tls_context(error);
    return error;
}

TEST(CertificateStore, IsTheFirstThatIsNamedWithNoFallingBack) {
    const test::Certificate_Authority authority;
    const test::Temp_Folder folder;
    const std::string broken = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
    test::write_file(folder / "broken", broken);
    test::write_file(folder / "mixed", broken + test::read_file(authority.certificate()));

    EXPECT_FALSE(load_store({}, {}));
    // The missing file does no harm, because the folder is named and comes first.
    EXPECT_FALSE(load_store(folder.path(), folder / "missing"));
    // One good certificate is enough, even after one that cannot be parsed.
    EXPECT_FALSE(load_store({}, folder / "mixed"));

    // The folder decides even when it is missing: the good file is not tried instead.
    EXPECT_EQ(load_store(folder / "missing", authority.certificate()), make_mbedtls_error_code(-0x2900));
    EXPECT_TRUE(load_store({}, folder / "missing"));
    EXPECT_TRUE(load_store({}, folder / "broken"));
}

} // namespace
} // namespace com::zentravox::http
