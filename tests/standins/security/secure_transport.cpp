// The TLS is OpenSSL's, between two memory buffers that are filled and drained through the caller's functions.

#include <Security/SecureTransport.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstdlib>
#include <filesystem>

#include "base/bytes.hpp"
#include "base/c_handle.hpp"
#include "standins/security/control.hpp"

using namespace com::zentravox;
using standin::security;

namespace {

constexpr std::size_t record_header_size = 5;
constexpr std::size_t largest_record = 16384;

/// The system's trust store is the folder that `SSL_CERT_DIR` names.
void load_trust_store(SSL_CTX* settings) {
    const char* folder = std::getenv("SSL_CERT_DIR");
    if (!folder) return;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        SSL_CTX_load_verify_file(settings, file.path().c_str());
    }
}

} // namespace

standin::Control& standin::security() {
    static Control control;
    return control;
}

struct Standin_Tls_Context : standin::Foundation_Object {
    Standin_Tls_Context() {
        const C_Handle<SSL_CTX, SSL_CTX_free> settings(SSL_CTX_new(TLS_client_method()));
        SSL_CTX_set_security_level(settings.get(), 0); // Old versions are for the caller to rule out.
        SSL_CTX_set_min_proto_version(settings.get(), TLS1_VERSION);
        SSL_CTX_set_verify(settings.get(), SSL_VERIFY_PEER, nullptr);
        load_trust_store(settings.get());
        tls.reset(SSL_new(settings.get()));
        SSL_set_bio(tls.get(), BIO_new(BIO_s_mem()), BIO_new(BIO_s_mem()));
    }

    /// Repeats an OpenSSL call with one more record each time, until it succeeds.
    OSStatus complete(auto call) {
        for (;;) {
            ERR_clear_error();
            const int outcome = SSL_get_error(tls.get(), call());
            const OSStatus sent = flush();
            if (outcome == SSL_ERROR_NONE) return sent;
            if (outcome == SSL_ERROR_ZERO_RETURN) return errSSLClosedGraceful;
            if (outcome != SSL_ERROR_WANT_READ) {
                return SSL_get_verify_result(tls.get()) == X509_V_OK ? errSSLProtocol : errSSLXCertChainInvalid;
            }
            if (const OSStatus status = sent ? sent : fetch_record()) return status;
        }
    }

    OSStatus flush() {
        std::array<std::uint8_t, largest_record> piece;
        for (int size; (size = BIO_read(SSL_get_wbio(tls.get()), piece.data(), piece.size())) > 0;) {
            unsent.insert(unsent.end(), piece.begin(), piece.begin() + size);
        }
        std::size_t size = unsent.size();
        const OSStatus status = write(connection, unsent.data(), &size);
        unsent.erase(unsent.begin(), unsent.begin() + size);
        return status;
    }

    OSStatus fetch_record() {
        if (const OSStatus status = fetch_up_to(record_header_size)) return status;
        const std::size_t body_size = load_big_endian<std::uint16_t>(&record[record_header_size - 2]);
        if (const OSStatus status = fetch_up_to(record_header_size + body_size)) return status;
        BIO_write(SSL_get_rbio(tls.get()), record.data(), static_cast<int>(record.size()));
        record.clear();
        return noErr;
    }

    OSStatus fetch_up_to(std::size_t total) {
        const std::size_t held = record.size();
        if (held >= total) return noErr;
        std::size_t size = total - held;
        record.resize(total);
        const OSStatus status = read(connection, &record[held], &size);
        record.resize(held + size);
        return status;
    }

    C_Handle<SSL, SSL_free> tls;
    SSLReadFunc read = nullptr;
    SSLWriteFunc write = nullptr;
    SSLConnectionRef connection = nullptr;
    Bytes record;
    Bytes unsent;
};

SSLContextRef SSLCreateContext(CFAllocatorRef, SSLProtocolSide, SSLConnectionType) {
    return security().planned_failure(__func__) ? nullptr : new Standin_Tls_Context;
}

OSStatus SSLSetProtocolVersionMin(SSLContextRef context, SSLProtocol) {
    SSL_set_min_proto_version(context->tls.get(), TLS1_2_VERSION);
    return security().planned_failure(__func__);
}

OSStatus SSLSetIOFuncs(SSLContextRef context, SSLReadFunc read, SSLWriteFunc write) {
    context->read = read;
    context->write = write;
    return security().planned_failure(__func__);
}

OSStatus SSLSetConnection(SSLContextRef context, SSLConnectionRef connection) {
    context->connection = connection;
    return security().planned_failure(__func__);
}

OSStatus SSLSetPeerDomainName(SSLContextRef context, const char* name, size_t size) {
    const std::string host(name, size);
    SSL_set1_host(context->tls.get(), host.c_str());
    SSL_set_tlsext_host_name(context->tls.get(), host.c_str());
    return security().planned_failure(__func__);
}

OSStatus SSLHandshake(SSLContextRef context) {
    if (const OSStatus status = security().planned_failure(__func__)) return status;
    return context->complete([&] { return SSL_connect(context->tls.get()); });
}

OSStatus SSLRead(SSLContextRef context, void* data, size_t size, size_t* processed) {
    // It tries to fill the buffer, so bytes can come together with any status.
    for (*processed = 0; *processed < size;) {
        std::size_t count = 0;
        char* const room = static_cast<char*>(data) + *processed;
        const OSStatus status =
            context->complete([&] { return SSL_read_ex(context->tls.get(), room, size - *processed, &count); });
        *processed += count;
        if (status) return status;
    }
    return noErr;
}

OSStatus SSLWrite(SSLContextRef context, const void* data, size_t size, size_t* processed) {
    *processed = 0;
    if (const OSStatus status = security().planned_failure(__func__)) return status;
    // A record counts as taken although some of it may still wait for the socket.
    OSStatus status = context->flush();
    while (!status && *processed < size) {
        const char* const rest = static_cast<const char*>(data) + *processed;
        const int count = static_cast<int>(std::min(size - *processed, largest_record));
        *processed += count;
        status = context->complete([&] { return SSL_write(context->tls.get(), rest, count); });
    }
    return status;
}

OSStatus SSLClose(SSLContextRef context) {
    SSL_shutdown(context->tls.get());
    return context->flush();
}
