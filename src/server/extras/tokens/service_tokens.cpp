#include "server/extras/tokens/service_tokens.hpp"

#include <algorithm>

#include <zentravox/properties.h>

#include "base/build_settings.hpp"
#include "common/encryption/crypt.hpp"
#include "log/log.hpp"
#include "server/extras/tokens/hmac.hpp"

namespace com::zentravox {
namespace {

constexpr Log_Channel logger;
constexpr auto algorithm = jwx::HMAC_Algorithm::HS512;

jwx::JWT token_valid_for(std::chrono::seconds duration, const Clock& clock) {
    const auto now = std::chrono::time_point_cast<jwx::Time::duration>(clock.calendar_now());
    jwx::JWT token(jwx::hmac_algorithm_name(algorithm));
    token.set_issued_at(now);
    // The largest duration is how a caller says "for ever", and must not wrap into the past.
    constexpr auto longest = std::chrono::duration_cast<std::chrono::seconds>(jwx::Time::duration::max() / 2);
    token.set_expires_at(now + std::clamp(duration, -longest, longest));
    return token;
}

} // namespace

std::string chat::make_chat_token(const ChatConfig& config, const Variables& client, const Variables& server,
                                  const Clock& clock) {
    const std::string unique_id = client.getVariableAsString(CLIENT_UNIQUE_IDENTIFIER);
    const auto [error, hex] = Crypt::unique_id_to_hex(unique_id);
    if (error) {
        logger.error("error ", error.code(), " while decoding client unique id: ", unique_id);
        return {};
    }
    jwx::JWT token = token_valid_for(config.token_duration, clock);
    token.set_subject(concat("zv_", hex, "_", server.getVariableAsString(VIRTUALSERVER_UUID)));
    token.set_issuer("zentravox-server");
    return jwx::sign_own(token, jwx::HMACSignVerifyFunction(algorithm, config.jwt_shared_secret),
                         "unexpected error during sign of matrix token: ");
}

namespace serverlib::httpfiletransfer {
namespace {

const char* member_name(File_Transfer_Permission permission) {
    constexpr std::array names{"upload",           "meta/user",     "meta/channel", "meta/server",
                               "listchannelfiles", "listuserfiles", "getfile",      "deletefile"};
    const auto index = static_cast<std::size_t>(permission);
    if (index >= names.size()) logger.critical("got unknown permission type ", permission);
    return names[index];
}

std::string private_claim(std::string_view path) {
    return concat("http://", build_settings::token_claim_host, path);
}

} // namespace

jwx::Json transfer_quota_to_json(const Transfer_Quota& quota) {
    return {{"read", quota.read}, {"store", quota.store}, {"write", quota.write}};
}

std::string make_file_transfer_token(const File_Transfer_Grant& grant, const Clock& clock) {
    jwx::JWT token = token_valid_for(grant.duration, clock);
    token.set_key_id(grant.key.name);
    token.set_subject(concat(grant.subject[0], ',', grant.subject[1], ',', grant.subject[2]));
    token.set_audience("Zentravox Filetransfer");

    jwx::Json& permissions = token.claims[private_claim("/perm")];
    for (const auto& [permission, value] : grant.permissions) permissions[member_name(permission)] = value;
    token.claims[private_claim("/sq")] = transfer_quota_to_json(grant.server_quota);
    token.claims[private_claim("/cq")] = transfer_quota_to_json(grant.channel_quota);
    token.claims[private_claim("/uq")] = transfer_quota_to_json(grant.user_quota);
    token.claims[private_claim("/fs")] = grant.fs;

    return jwx::sign_own(token, jwx::HMACSignVerifyFunction(algorithm, grant.key.value),
                         "unexpected error during sign of ft token: ");
}

} // namespace serverlib::httpfiletransfer
} // namespace com::zentravox
