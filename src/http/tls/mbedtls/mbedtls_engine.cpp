// The TLS engine of the Linux builds: mbedtls, with the system's certificate store.

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <array>
#include <cstdlib>

#include "base/bytes.hpp"
#include "crypto_backend/mbedtls/mbedtls_object.hpp"
#include "http/tls/mbedtls/mbedtls_error.hpp"
#include "http/tls/tls_engine.hpp"

namespace com::zentravox::http {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;
using zentravox3::voxnative_crypto::Mbedtls_Object;

constexpr std::array certificate_bundles{
    "/etc/ssl/certs/ca-certificates.crt",
    "/etc/pki/tls/certs/ca-bundle.crt",
    "/etc/ssl/ca-bundle.pem",
    "/etc/pki/tls/cacert.pem",
    "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",
};

/// Sets our generator apart from others in the process that draw on the same entropy. It is no secret.
constexpr std::string_view personalisation = "Zentravox HTTPS client: personalisation of the random generator.";
static_assert(personalisation.size() == 64);

int bio_send(void* socket, const unsigned char* data, std::size_t size) {
    error_code error;
    const std::size_t count = static_cast<tcp::socket*>(socket)->send(asio::buffer(data, size), 0, error);
    if (error == asio::error::would_block) return MBEDTLS_ERR_SSL_WANT_WRITE;
    return error ? MBEDTLS_ERR_NET_SEND_FAILED : static_cast<int>(count);
}

int bio_recv(void* socket, unsigned char* buffer, std::size_t size) {
    error_code error;
    const std::size_t count = static_cast<tcp::socket*>(socket)->receive(asio::buffer(buffer, size), 0, error);
    if (error == asio::error::would_block) return MBEDTLS_ERR_SSL_WANT_READ;
    return error ? MBEDTLS_ERR_NET_RECV_FAILED : static_cast<int>(count);
}

Tls_Step step_of(int result) {
    if (result == MBEDTLS_ERR_SSL_WANT_READ) return {.outcome = Tls_Step::Outcome::wants_to_read};
    if (result == MBEDTLS_ERR_SSL_WANT_WRITE) return {.outcome = Tls_Step::Outcome::wants_to_write};
    if (result < 0) return {.error = make_mbedtls_error_code(result)};
    return {.count = static_cast<std::size_t>(result)};
}

class Mbedtls_Session final : public Tls_Session {
public:
    int set_up(const mbedtls_ssl_config* configuration, tcp::socket& socket, const std::string& host) {
        if (const int result = mbedtls_ssl_setup(m_state.get(), configuration)) return result;
        mbedtls_ssl_set_bio(m_state.get(), &socket, bio_send, bio_recv, nullptr);
        return mbedtls_ssl_set_hostname(m_state.get(), host.c_str());
    }

    Tls_Step handshake() override { return step_of(mbedtls_ssl_handshake(m_state.get())); }

    Tls_Step read(std::span<char> buffer) override {
        const int result =
            mbedtls_ssl_read(m_state.get(), reinterpret_cast<unsigned char*>(buffer.data()), buffer.size());
        return step_of(result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY ? 0 : result);
    }

    Tls_Step write(std::string_view data) override {
        return step_of(mbedtls_ssl_write(m_state.get(), bytes_of(data).data(), data.size()));
    }

    Tls_Step send_close_notification() override { return step_of(mbedtls_ssl_close_notify(m_state.get())); }

private:
    Mbedtls_Object<mbedtls_ssl_context, mbedtls_ssl_init, mbedtls_ssl_free> m_state;
};

/// Written only by initialise(). The generator, which all sessions use, has a lock of its own.
class ssl_mbedtls_global_context final : public Tls_Context {
public:
    int initialise() {
        if (const int result = seed_generator()) return result;
        // A positive result counts the certificates that were skipped.
        if (const int result = load_trust_anchors(); result < 0) return result;
        return configure();
    }

    std::unique_ptr<Tls_Session> create_session(tcp::socket& socket, const std::string& host,
                                                error_code& error) const override {
        auto session = std::make_unique<Mbedtls_Session>();
        error = make_mbedtls_error_code(session->set_up(m_configuration.get(), socket, host));
        return error ? nullptr : std::move(session);
    }

private:
    int seed_generator() {
        return mbedtls_ctr_drbg_seed(m_generator.get(), mbedtls_entropy_func, m_entropy.get(),
                                     bytes_of(personalisation).data(), personalisation.size());
    }

    /// An operator who names a store means that store, so there is no falling back from it.
    int load_trust_anchors() {
        mbedtls_x509_crt* const anchors = m_trust_anchors.get();
        if (const char* folder = std::getenv("SSL_CERT_DIR")) return mbedtls_x509_crt_parse_path(anchors, folder);
        if (const char* file = std::getenv("SSL_CERT_FILE")) return mbedtls_x509_crt_parse_file(anchors, file);
        for (const char* bundle : certificate_bundles) {
            if (mbedtls_x509_crt_parse_file(anchors, bundle) >= 0) return 0;
        }
        return MBEDTLS_ERR_X509_FILE_IO_ERROR;
    }

    int configure() {
        mbedtls_ssl_config* const configuration = m_configuration.get();
        const int result = mbedtls_ssl_config_defaults(configuration, MBEDTLS_SSL_IS_CLIENT,
                                                       MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
        mbedtls_ssl_conf_min_version(configuration, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3); // 1.2
        mbedtls_ssl_conf_authmode(configuration, MBEDTLS_SSL_VERIFY_REQUIRED);
        mbedtls_ssl_conf_ca_chain(configuration, m_trust_anchors.get(), nullptr);
        mbedtls_ssl_conf_rng(configuration, mbedtls_ctr_drbg_random, m_generator.get());
        return result;
    }

    Mbedtls_Object<mbedtls_entropy_context, mbedtls_entropy_init, mbedtls_entropy_free> m_entropy;
    Mbedtls_Object<mbedtls_ctr_drbg_context, mbedtls_ctr_drbg_init, mbedtls_ctr_drbg_free> m_generator;
    Mbedtls_Object<mbedtls_x509_crt, mbedtls_x509_crt_init, mbedtls_x509_crt_free> m_trust_anchors;
    Mbedtls_Object<mbedtls_ssl_config, mbedtls_ssl_config_init, mbedtls_ssl_config_free> m_configuration;
};

} // namespace

std::shared_ptr<const Tls_Context> make_tls_context(error_code& error) {
    auto context = std::make_shared<ssl_mbedtls_global_context>();
    error = make_mbedtls_error_code(context->initialise());
    return context;
}

} // namespace com::zentravox::http
