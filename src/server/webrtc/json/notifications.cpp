#include "server/webrtc/json/notifications.hpp"

#include <utility>

#include "common/commands/parameter_parser.hpp"
#include "server/webrtc/json/payload_shapes.hpp"

namespace com::zentravox::server::webrtc {
namespace {

struct Collected {
    Json payload;
    std::string return_code;
};

/// The parser does not tell where a set ends, but a name that repeats must belong to the next.
void add_to_list(Json& list, std::string_view name, std::string value) {
    if (list.empty() || list.back().contains(name)) list.push_back(Json::object());
    list.back()[name] = std::move(value);
}

Collected collect(const ParameterParser& command) {
    const List_Parameters* list = find_row(list_parameter_table, command.command_name());
    Collected result;
    for (std::size_t position = 1; position < command.getParamCount(); ++position) {
        const std::string_view name = command.getParamIdentRef(position);
        std::string value = command.getParamValue(position);
        if (name == "return_code") {
            result.return_code = std::move(value);
        } else if (!list || std::ranges::count(list->top_level, name) != 0) {
            result.payload[name] = std::move(value);
        } else {
            add_to_list(result.payload[list->array_member], name, std::move(value));
        }
    }
    return result;
}

} // namespace

std::optional<std::string> render_notification(std::string_view command) {
    const ParameterParser parser(command);
    const std::string_view name = parser.command_name();
    auto [payload, return_code] = collect(parser);

    Json message{{"type", renamed(event_type_table, name, name)}};
    if (!return_code.empty()) message["returnCode"] = std::move(return_code);
    if (name == "error") {
        if (!payload.contains("id") || !payload.contains("msg")) return std::nullopt;
        message["status"] = {{"code", cast_signle_json_prop(payload["id"], vt_int)}, {"message", payload["msg"]}};
    } else {
        post_process_params(name, payload);
        if (!payload.empty()) message["payload"] = std::move(payload);
    }
    return message.dump();
}

} // namespace com::zentravox::server::webrtc
