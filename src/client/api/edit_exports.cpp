/*
 * Lets a host change the properties of its own client and of channels on one connection. A setter
 * first matches the flag against the lists of what a host may set, according to the type of the
 * value, and only then calls the handler's own setter. A channel password takes a way of its own,
 * through stage_password. The flush exports run a separate operation of the handler, so a host
 * calls the setters first and a flush after them.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "client/api/frame.hpp"

using namespace com::zentravox;
using namespace com::zentravox::client;
using namespace com::zentravox::client::api;

namespace {

// The properties that a host may set: with the setter for an int and that for a text, and with only one of them.

constexpr std::array own_client_flags{
    CLIENT_NICKNAME,          CLIENT_INPUT_MUTED, CLIENT_OUTPUT_MUTED, CLIENT_OUTPUTONLY_MUTED,
    CLIENT_INPUT_DEACTIVATED, CLIENT_META_DATA,   CLIENT_AWAY,         CLIENT_AWAY_MESSAGE};
constexpr std::array own_client_text_flags{
    CLIENT_SECURITY_HASH, CLIENT_ENCRYPTION_CIPHERS,       CLIENT_FLAG_AVATAR,   CLIENT_NICKNAME_PHONETIC,
    CLIENT_DEFAULT_TOKEN, CLIENT_IS_CHANNEL_COMMANDER,     CLIENT_BADGES,        CLIENT_MYZENTRAVOX_ID,
    CLIENT_INTEGRATIONS,  CLIENT_ACTIVE_INTEGRATIONS_INFO, CLIENT_SIGNED_BADGES, CLIENT_USER_TAG};

constexpr std::array channel_flags{CHANNEL_NAME,
                                   CHANNEL_TOPIC,
                                   CHANNEL_DESCRIPTION,
                                   CHANNEL_PASSWORD,
                                   CHANNEL_CODEC,
                                   CHANNEL_CODEC_QUALITY,
                                   CHANNEL_MAXCLIENTS,
                                   CHANNEL_MAXFAMILYCLIENTS,
                                   CHANNEL_FLAG_PERMANENT,
                                   CHANNEL_FLAG_SEMI_PERMANENT,
                                   CHANNEL_FLAG_DEFAULT,
                                   CHANNEL_CODEC_IS_UNENCRYPTED,
                                   CHANNEL_FLAG_MAXCLIENTS_UNLIMITED,
                                   CHANNEL_FLAG_MAXFAMILYCLIENTS_UNLIMITED,
                                   CHANNEL_FLAG_MAXFAMILYCLIENTS_INHERITED,
                                   CHANNEL_NEEDED_TALK_POWER,
                                   CHANNEL_NAME_PHONETIC};
constexpr std::array channel_int_flags{CHANNEL_DELETE_DELAY};
// CHANNEL_ORDER can be set as a text and as a UInt64, but the int setter refuses it, since
// channel_int_flags does not hold it.
constexpr std::array channel_text_flags{CHANNEL_ORDER, CHANNEL_SECURITY_SALT, CHANNEL_BANNER_GFX_URL};

// The fold searches the lists in turn and stops at the first that holds the flag. The lists may
// differ in length, so a setter can join the shared list with its own.
bool is_among(std::size_t flag, const auto&... lists) {
    return ((std::ranges::find(lists, flag) != lists.end()) || ...);
}

Error refuse_flag(uint64_t handlerID, std::string_view setter) {
    export_logger.with_id(handlerID).warning("Setting invalid flag in ", setter);
    return Error::invalid_parameter;
}

/// The frame of a channel's setter, which refuses a flag before it looks for the handler.
unsigned edit_channel(uint64_t handlerID, bool flag_accepted, std::string_view setter, Arguments arguments,
                      auto body) noexcept {
    // An accepted flag goes through the full frame: a library that does not run, an unknown
    // handler and an invalid argument are reported in this order.
    if (flag_accepted) return with_handler(handlerID, arguments, body);
    // A refused flag yields invalid_parameter even if the handler ID names nothing. The arguments
    // are left out of the check: an invalid one would give the same error, but the warning would
    // be lost.
    return with_library(handlerID, {}, [&](ClientLibPrivate&) { return refuse_flag(handlerID, setter); });
}

/// A password is never staged in the clear.
Error stage_password(Handler& handler, ChannelID channel, const std::string& password) {
    // The password and its flag are two properties that must agree, so both are set here. If the
    // first fails, the flag stays as it was.
    const std::string sent_form = handler.encryptClientPassword(password);
    if (auto error = handler.setChannelVariableAsUTF8String(channel, CHANNEL_PASSWORD, sent_form)) return error;
    // Judged by the clear text, not by the sent form: an empty password sets the flag to 0, "abc"
    // sets it to 1.
    return handler.setChannelVariableAsInt(channel, CHANNEL_FLAG_PASSWORD, !password.empty());
}

} // namespace

unsigned zvxclient_setClientSelfVariableAsInt(uint64_t handlerID, size_t flag, int value) {
    return with_handler(handlerID, {}, [&](Handler& handler) {
        // Here the flag is checked inside the handler's frame, unlike for channels: with an
        // unknown handler the host gets the error for the ID, and no warning about the flag.
        if (!is_among(flag, own_client_flags)) return refuse_flag(handlerID, "setClientSelfVariableAsInt");
        return handler.setClientSelfVariableAsInt(flag, value);
    });
}

unsigned zvxclient_setClientSelfVariableAsString(uint64_t handlerID, size_t flag, const char* value) {
    // The body runs only with a text, so a null value is refused before the flag is looked at.
    return with_handler(handlerID, required(value), [&](Handler& handler) {
        if (!is_among(flag, own_client_flags, own_client_text_flags)) {
            return refuse_flag(handlerID, "zvxclient_setClientSelfVariableAsString");
        }
        return handler.setClientSelfVariableAsUTF8String(flag, value);
    });
}

// The return code is not checked: the handler's operation receives the host's pointer as it is,
// null included.
unsigned zvxclient_flushClientSelfUpdates(uint64_t handlerID, const char* returnCode) {
    return perform<&Handler::updateSelfClient>(handlerID, {}, returnCode);
}

unsigned zvxclient_setChannelVariableAsInt(uint64_t handlerID, uint64_t channelID, size_t flag, int value) {
    const bool accepted = is_among(flag, channel_flags, channel_int_flags);
    return edit_channel(handlerID, accepted, "setChannelVariableAsInt", {}, [&](Handler& handler) {
        // A number given as password counts as its decimal text: 1234 is staged as the sent form
        // of "1234", and 0 as that of "0", which is not empty and so still sets
        // CHANNEL_FLAG_PASSWORD to 1.
        return flag == CHANNEL_PASSWORD ? stage_password(handler, channelID, std::to_string(value))
                                        : handler.setChannelVariableAsInt(channelID, flag, value);
    });
}

unsigned zvxclient_setChannelVariableAsUInt64(uint64_t handlerID, uint64_t channelID, size_t flag, uint64_t value) {
    // CHANNEL_PASSWORD is refused here, so this setter needs no detour through stage_password.
    return edit_channel(handlerID, flag == CHANNEL_ORDER, "setChannelVariableAsUInt64", {},
                        [&](Handler& handler) { return handler.setChannelVariableAsUInt64(channelID, flag, value); });
}

unsigned zvxclient_setChannelVariableAsString(uint64_t handlerID, uint64_t channelID, size_t flag, const char* value) {
    const bool accepted = is_among(flag, channel_flags, channel_text_flags);
    return edit_channel(
        handlerID, accepted, "zvxclient_setChannelVariableAsString", required(value), [&](Handler& handler) {
            // stage_password takes a std::string, which must not be made from null;
            // required(value) has ruled that out before this body runs.
            return flag == CHANNEL_PASSWORD ? stage_password(handler, channelID, value)
                                            : handler.setChannelVariableAsUTF8String(channelID, flag, value);
        });
}

unsigned zvxclient_flushChannelUpdates(uint64_t handlerID, uint64_t channelID, const char* returnCode) {
    return perform<&Handler::updateChannel>(handlerID, {}, channelID, returnCode);
}

unsigned zvxclient_flushChannelCreation(uint64_t handlerID, uint64_t parentChannelID, const char* returnCode) {
    return perform<&Handler::createChannel>(handlerID, {}, parentChannelID, returnCode);
}
