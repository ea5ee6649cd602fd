#include "server/webrtc/json/commands.hpp"

#include <span>

#include <nlohmann/json.hpp>

#include "common/commands/parameter_builder.hpp"
#include "log/log.hpp"
#include "log/log_throttle.hpp"
#include "server/webrtc/json/table_lookup.hpp"

// The library parses and destroys a value without recursion, but not so when it copies, compares or prints one. The
// browser chooses the depth, so values are only ever looked at through references here.

namespace com::zentravox::server::webrtc {
namespace {

using Json = nlohmann::json;

/// The renames that hold within one command or one array.
struct Scoped_Renames {
    std::string_view name;
    std::span<const Rename> renames;
};

constexpr Rename incoming_flag_table[]{{"continueOnError", "-continueonerror"}};
constexpr Rename incoming_key_table[]{{"channelId", "cid"}, {"clientId", "clid"}};

constexpr Rename channel_move_members[]{{"parent", "cpid"}};
constexpr Rename departure_members[]{{"message", "reasonmsg"}, {"reasonId", "reasonid"}};
constexpr Rename client_move_members[]{{"password", "cpw"}};
constexpr Rename text_message_members[]{{"targetMode", "targetmode"}, {"message", "msg"}};

constexpr Scoped_Renames incoming_command_table[]{
    {"channelmove", channel_move_members},       {"clientkick", departure_members},
    {"notifyclientleftview", departure_members}, {"clientmove", client_move_members},
    {"sendtextmessage", text_message_members},
};

constexpr Rename channel_members[]{{"id", "cid"}};
constexpr Rename client_members[]{{"id", "clid"}};
constexpr Scoped_Renames incoming_array_table[]{{"channels", channel_members}, {"clients", client_members}};

void addJsonParameter(ParameterBuilder& command, std::string_view name, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: command.insertPlainString(name); break;
        case Json::value_t::string: command.add(name, value.get_ref<const std::string&>()); break;
        case Json::value_t::boolean: command.add(name, value.get<bool>()); break;
        case Json::value_t::number_integer: command.add(name, value.get<std::int64_t>()); break;
        case Json::value_t::number_unsigned: command.add(name, value.get<std::uint64_t>()); break;
        case Json::value_t::number_float: command.setIdentAsFloat(name, value.get<float>()); break;
        default: break;
    }
}

void add_options(ParameterBuilder& command, const Json& payload) {
    for (const auto& member : payload.items())
        command.insertPlainString(renamed(incoming_flag_table, member.key(), {}));
}

void add_scalars(ParameterBuilder& command, const Json& payload, const Scoped_Renames* own) {
    for (const auto& member : payload.items()) {
        if (find_row(incoming_flag_table, member.key())) continue;
        const std::string_view common_name = renamed(incoming_key_table, member.key(), member.key());
        addJsonParameter(command, own ? renamed(own->renames, member.key(), common_name) : common_name, member.value());
    }
}

void add_set(ParameterBuilder& command, const Json& element, std::span<const Rename> renames) {
    if (element.is_object()) {
        for (const auto& member : element.items())
            addJsonParameter(command, renamed(renames, member.key(), member.key()), member.value());
    }
    command.nextParameterSet();
}

void add_arrays(ParameterBuilder& command, const Json& payload) {
    for (const auto& member : payload.items()) {
        const Scoped_Renames* array = find_row(incoming_array_table, member.key());
        if (!array || !member.value().is_array()) continue;
        for (const Json& element : member.value()) add_set(command, element, array->renames);
    }
}

const Json& member_of(const Json& message, std::string_view name) {
    static const Json absent;
    const auto member = message.find(name);
    return member != message.end() ? *member : absent;
}

std::string ascii_lower_case(std::string text) {
    for (char& letter : text) {
        if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
    }
    return text;
}

std::optional<std::string> json_to_command(const Json& message) {
    const Json& type = member_of(message, "type");
    if (!type.is_string()) return std::nullopt;
    const std::string word = ascii_lower_case(type.get<std::string>());
    const Json& payload = member_of(message, "payload");

    ParameterBuilder command(word);
    add_options(command, payload);
    add_scalars(command, payload, find_row(incoming_command_table, word));
    if (const Json& code = member_of(message, "returnCode"); code.is_string())
        addJsonParameter(command, "return_code", code);
    add_arrays(command, payload);

    std::string text = command.getResult();
    return text.empty() ? std::nullopt : std::optional(std::move(text));
}

/// Anybody can provoke these lines, and the library's text quotes the message.
void warn(std::string_view beginning, const std::exception& failure) {
    static Log_Throttle throttle(std::chrono::seconds(1));
    if (throttle.allow(Clock::steady())) Log_Channel{}.warning(beginning, failure.what());
}

} // namespace

std::optional<std::string> json_string_to_command(std::string_view message) {
    try {
        return json_to_command(Json::parse(message));
    } catch (const Json::parse_error& failure) {
        warn("json_string_to_command - ", failure);
    } catch (const std::exception& failure) {
        warn("json_to_comman - ", failure);
    }
    return std::nullopt;
}

} // namespace com::zentravox::server::webrtc
