// Any text as a browser's JSON message, and as a notification: what is rendered is JSON with a type.

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "base/bytes.hpp"
#include "server/webrtc/json/commands.hpp"
#include "server/webrtc/json/notifications.hpp"

using namespace com::zentravox;
using namespace com::zentravox::server::webrtc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int not_utf8 = 316;

    const std::string text(text_of({data, size}));
    try {
        const auto message = render_notification(json_string_to_command(text).value_or(text));
        if (message && !nlohmann::json::parse(*message).at("type").is_string()) std::abort();
    } catch (const nlohmann::json::type_error& failure) {
        if (failure.id != not_utf8) std::abort();
    }
    return 0;
}
