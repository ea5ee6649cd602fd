#include "server/virtual_server/clients/login_checks.hpp"

#include <algorithm>

#include "common/encryption/crypt.hpp"
#include "common/text/string_helper.hpp"
#include "server/virtual_server/version_verifier.hpp"

namespace com::zentravox::server {
namespace {

constexpr auto advice_to_old_clients =
    "error, your client version is too old for this server. please download a new version from "
    "[url]https://zentravox.invalid/downloads[/url]";

Error check_properties(const Variables& login) {
    if (!login.isVariableSet(CLIENT_NICKNAME)) return Error::invalid_parameter;
    if (auto error = Client::gotValidFlags(login)) return error;
    for (std::size_t property = 0; property < login.getCount(); ++property) {
        if (login.isVariableSet(property) && !(login.getVariableFlags(property) & vf_init))
            return Error::invalid_parameter;
    }
    return login.getVariableAsString(CLIENT_MYZENTRAVOX_ID).empty() ? Error::ok : Error::invalid_parameter;
}

std::uint64_t minimum_build(const Variables& server, std::string_view platform) {
    const auto minimum = platform == "Android" ? VIRTUALSERVER_MIN_ANDROID_VERSION
                         : platform == "iOS"   ? VIRTUALSERVER_MIN_IOS_VERSION
                                               : VIRTUALSERVER_MIN_CLIENT_VERSION;
    return std::max(server.getVariableAsUInt64(minimum), oldest_client_build);
}

} // namespace

Login_Refusal check_security_level(const Server_Context& server, const Variables& login,
                                   const std::string& public_key) {
    const int level = server.properties.getVariableAsInt(VIRTUALSERVER_NEEDED_IDENTITY_SECURITY_LEVEL);
    if (Crypt::verifyHashCash(public_key, login.getVariableAsUInt64(CLIENT_KEY_OFFSET), level)) return {};
    return {Error::could_not_validate_client_identity, true, std::to_string(level)};
}

Login_Refusal checkClientInitValues(const Server_Context& server, Variables& login) {
    const std::string platform = login.getVariableAsString(CLIENT_PLATFORM);
    const std::string version = login.getVariableAsString(CLIENT_VERSION);
    if (auto error = server.services.version_verifier.verify(platform, version,
                                                             login.getVariableAsString(CLIENT_VERSION_SIGN))) {
        return {error, true};
    }
    Client::removeUnwantedChars(login);
    if (auto error = check_properties(login)) return {error};
    if (StringHelper::extractBuildNumber(version) < minimum_build(server.properties, platform)) {
        return {Error::client_version_outdated_please_update, true, advice_to_old_clients};
    }
    return {};
}

} // namespace com::zentravox::server
