#include "http/revocation/http_source.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/bytes.hpp"
#include "common/encryption/certificates/certificate_data.hpp"
#include "common/encryption/ed25519/ed25519.hpp"
#include "crypto_backend/base64.hpp"
#include "http/revocation/messages/revocation_list.pb.h"
#include "http/revocation/unix_time.hpp"
#include "strings/number.hpp"
#include "strings/utils.hpp"

namespace com::zentravox3::zv_common {
namespace {

using certificates::Certificate_Checker;
using certificates::Certificate_Data;
using std::chrono::seconds;
using voxnative_crypto::Base64;
using zentravox::native_http::Http_Reply;
using zvxcert::ErrorCode;
namespace strings = zentravox::strings;

constexpr std::uint32_t status_ok = 200;
constexpr const char* signature_header = R"(x-[\w-]*-zvx-signature)";
constexpr const char* certificate_header = R"(x-[\w-]*-zvx-certificate)";

/// Empty unless exactly one header matches.
std::string only_header(const Http_Reply& reply, const char* pattern) {
    const auto headers = reply.get_header_from_regex(pattern);
    return headers.size() == 1 ? headers.front().second : std::string();
}

/// All between the scheme and the path. A port is part of it, so the certificate must name that too.
std::optional<std::string_view> authority_of(std::string_view url) {
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (url.starts_with(scheme)) return url.substr(scheme.size(), url.find('/', scheme.size()) - scheme.size());
    }
    return std::nullopt;
}

bool is_signed_by(const Certificate_Data& signer, std::string_view encoded_signature, std::string_view body) {
    ed25519::Signature_t signature;
    const auto decoded = Base64::try_decode(encoded_signature);
    if (!decoded || decoded->size() != signature.size()) return false;
    std::ranges::copy(*decoded, signature.begin());
    const zentravox::Byte_View message = zentravox::bytes_of(body);
    return ed25519::verify(signature, message.data(), message.size(), signer.get_public_key().key) == ErrorCode::OK;
}

bool is_website(const Certificate_Data& signer, std::string_view host, seconds now) {
    Certificate_Checker last;
    return signer.get_certificate_checker_from_end(0, last) == ErrorCode::OK &&
           last.cert_type() == zvxcert::Certificate_Type::WEBSITE &&
           last.check_website_address(host) == ErrorCode::OK && last.check_time(now.count(), 0, 0) == ErrorCode::OK;
}

} // namespace

Get_Revocation_List_HTTP::Get_Revocation_List_HTTP(std::string url,
                                                   std::unique_ptr<IRevocation_List_HTTP_Get_Data> transport,
                                                   const certificates::Root_Key& root_key,
                                                   const zentravox::Clock& clock)
    : m_url(std::move(url)), m_transport(std::move(transport)), m_root_key(root_key), m_clock(clock) {}

void Get_Revocation_List_HTTP::get_list(Callback callback, seconds default_max_age) {
    const bool accepted = m_transport->request(m_url, [this, callback, default_max_age](const Http_Reply& reply) {
        auto keys = read_keys(reply);
        if (!keys) return callback(nullptr, default_max_age);
        callback(std::move(keys),
                 get_max_age_from_cache_control(reply.get_response_header("cache-control"), default_max_age));
    });
    if (!accepted) callback(nullptr, default_max_age);
}

void Get_Revocation_List_HTTP::cancel_current_request() {
    m_transport->cancel();
}

std::shared_ptr<const Key_Set> Get_Revocation_List_HTTP::read_keys(const Http_Reply& reply) const {
    if (reply.get_http_status() != status_ok) return nullptr;
    const std::string& body = reply.get_body();
    if (!check_signature(only_header(reply, signature_header), only_header(reply, certificate_header), body)) {
        return nullptr;
    }
    zentravox::revocation_list::RevocationList message;
    return message.ParseFromString(body) ? make_key_set(message.list()) : nullptr;
}

bool Get_Revocation_List_HTTP::check_signature(std::string_view signature, std::string_view certificate,
                                               std::string_view body) const {
    const auto host = authority_of(m_url);
    const auto chain = Base64::try_decode(certificate);
    if (!host || !chain) return false;

    ErrorCode error = ErrorCode::OK;
    const Certificate_Data signer(m_root_key, chain->data(), static_cast<unsigned>(chain->size()), {}, {}, error);
    return error == ErrorCode::OK && signer.get_public_key().is_assigned() &&
           is_website(signer, *host, unix_now(m_clock)) && is_signed_by(signer, signature, body);
}

seconds Get_Revocation_List_HTTP::get_max_age_from_cache_control(std::string_view cache_control,
                                                                 seconds default_max_age) {
    constexpr std::string_view prefix = "max-age=";
    for (const std::string_view part : strings::Utils::split_ref(cache_control, ',')) {
        const std::string_view directive = strings::Utils::trim_ref(part, strings::TrimOptions::both, " \t\n\v\f\r");
        if (!directive.starts_with(prefix)) continue;
        const auto age = strings::Number::parse<std::uint64_t>(directive.substr(prefix.size()));
        return age ? seconds(std::min<std::uint64_t>(*age, seconds::max().count())) : default_max_age;
    }
    return default_max_age;
}

} // namespace com::zentravox3::zv_common
