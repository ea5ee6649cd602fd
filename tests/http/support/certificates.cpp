/*
 * Has the openssl program make key and certificate files, self-signed for an authority and signed
 * by that authority for a host. Trusting an authority copies its file into the folder that
 * SSL_CERT_DIR names.
 */
#include "http/support/certificates.hpp"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "support/process.hpp"

namespace com::zentravox::test {
namespace {

/// Writes a new key and its certificate into one file.
void certify(const std::filesystem::path& file, const std::string& name, std::vector<std::string> options = {}) {
    // With "-keyout -" and no "-out", the key and the certificate both go to standard output, so
    // the captured text holds the two.
    options.insert(options.begin(), {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                                     "-nodes", "-keyout", "-", "-subj", "/CN=" + name});
    const auto [status, pem] = run(options);
    if (status != 0) throw std::runtime_error("openssl made no certificate for " + name);
    write_file(file, pem);
}

} // namespace

Certificate_Authority::Certificate_Authority() {
    certify(certificate(), "Test authority");
}

std::filesystem::path Certificate_Authority::issue(const std::string& host) const {
    const auto file = m_folder / (host + ".pem");
    // Without -CAkey, openssl takes the signing key from the -CA file, so that file must hold the
    // key too.
    certify(file, host, {"-CA", certificate(), "-addext", "subjectAltName=DNS:" + host});
    return file;
}

Certificate_Store::Certificate_Store() {
    ::setenv("SSL_CERT_DIR", m_folder.path().c_str(), /*overwrite=*/1);
}

void Certificate_Store::trust(const Certificate_Authority& authority) const {
    // The copy keeps its file name, so trusting a second authority in one store throws.
    std::filesystem::copy(authority.certificate(), m_folder.path());
}

} // namespace com::zentravox::test
