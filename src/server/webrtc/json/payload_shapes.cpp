#include "server/webrtc/json/payload_shapes.hpp"

#include <stdexcept>
#include <utility>

#include "log/log.hpp"

namespace com::zentravox::server::webrtc {
namespace {

enum class Visibility { enters, stays, leaves };

/// The protocol's reasons for a move, with the "type" that each has for web clients.
constexpr std::pair<int, int> move_types[]{{1, 2}, {2, 0}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
constexpr int other_move_type = 1;

constexpr int reason_channel_update = 9;

/// Removes a member and answers its value, null if there was none.
Json take(Json& object, std::string_view name) {
    Json value = std::move(object[name]);
    object.erase(name);
    return value;
}

void rename_single_key(Json& object, std::string_view from, std::string_view to) {
    Json value = take(object, from);
    object.emplace(to, std::move(value));
}

/// Of the three kinds, one becomes "properties" and the others go.
void keep_properties_of(std::string_view kind, Json& object) {
    rename_single_key(object, kind, "properties");
    for (const Property_Kind_Row& row : property_kind_table) object.erase(row.name);
}

void post_process_invoker(Json& object) {
    constexpr Rename members[]{{"invokerId", "id"}, {"invokerName", "nickname"}, {"invokerUid", "uid"}};
    if (!object.contains("invokerId") || object.contains("invoker")) return;
    Json invoker;
    for (const auto& [name, new_name] : members) {
        if (object.contains(name)) invoker[new_name] = take(object, name);
    }
    object["invoker"] = std::move(invoker);
}

void post_process_client_properties(Json& client) {
    auto [main, rest] = to_property_object(client, {.with_kinds = true});
    if (!main.contains("clientId") || !rest.empty()) return;
    rename_single_key(main, "clientId", "id");
    keep_properties_of("client", main);
    client = std::move(main);
}

void post_progress_channel_properties(Json& channel) {
    auto [main, rest] = to_property_object(channel, {.with_kinds = true});
    if (!main.contains("channelId") || !main.contains("parentId") || !rest.empty()) return;
    keep_properties_of("channel", main);
    channel = std::move(main);
}

void shape_init_server(Json& payload) {
    auto [main, rest] = to_property_object(payload, {.with_kinds = true});
    if (!rest.contains("aclid")) return;
    const auto id = read_leading_number<std::uint64_t>(take(rest, "aclid").get<std::string>());
    if (!id) throw std::invalid_argument("aclid is no number");
    if (!id->is_whole_text) return;

    Json client{{"id", static_cast<std::uint32_t>(id->value)},
                {"nicknameAssign", take(rest, "acn")},
                {"properties", take(main, "client")}};
    rest.emplace("client", std::move(client));
    rest.emplace("virtualserver", take(main, "virtualserver"));
    payload = std::move(rest);
}

void shape_channel_list(Json& payload) {
    if (!payload.contains("channelProperties")) return;
    for (Json& channel : payload["channelProperties"]) post_progress_channel_properties(channel);
}

int move_type_of(const Json& reason) {
    const auto row = std::ranges::find_if(move_types, [&](const auto& candidate) { return reason == candidate.first; });
    return row != std::end(move_types) ? row->second : other_move_type;
}

template <Visibility visibility>
void shape_client_move(Json& payload) {
    if (!payload.contains("clients")) return;
    Json clients = take(payload, "clients");
    for (Json& client : clients) {
        post_process_client_properties(client);
        if (visibility != Visibility::enters) client.erase("properties");
    }
    payload = to_property_object(payload, {}).main;
    payload.emplace("visibility", visibility);
    payload.emplace("clients", std::move(clients));
    payload.emplace("type", move_type_of(take(payload, "reasonId")));
    post_process_invoker(payload);
}

void shape_other(Json& payload) {
    payload = to_property_object(payload, {.keep_unknown = true, .descend = true}).main;
}

void shape_channel_deletion(Json& payload) {
    shape_other(payload);
    post_process_invoker(payload);
}

void shape_channel_move(Json& payload) {
    payload = to_property_object(payload, {.keep_unknown = true}).main;
    post_process_invoker(payload);
    payload.erase("reasonId");
}

void shape_edit(std::string_view kind, Json& payload) {
    payload = to_property_object(payload, {.with_kinds = true, .keep_unknown = true}).main;
    post_process_invoker(payload);
    keep_properties_of(kind, payload);
}

void shape_channel_edit(Json& payload) {
    shape_edit("channel", payload);
    if (const auto reason = payload.find("reasonId"); reason != payload.end())
        *reason = *reason == reason_channel_update ? 0 : 1;
}

void shape_client_edit(Json& payload) {
    shape_edit("client", payload);
}

void shape_server_edit(Json& payload) {
    shape_edit("virtualserver", payload);
}

struct Shape {
    std::string_view name;
    void (*apply)(Json& payload);
};

constexpr Shape shapes[]{
    {"initserver", shape_init_server},
    {"channellist", shape_channel_list},
    {"notifycliententerview", shape_client_move<Visibility::enters>},
    {"notifyclientmoved", shape_client_move<Visibility::stays>},
    {"notifyclientleftview", shape_client_move<Visibility::leaves>},
    {"notifychannelcreated", post_progress_channel_properties},
    {"notifychanneldeleted", shape_channel_deletion},
    {"notifychannelmoved", shape_channel_move},
    {"notifychanneledited", shape_channel_edit},
    {"notifyclientupdated", shape_client_edit},
    {"notifyserveredited", shape_server_edit},
    {"notifyserverupdated", shape_server_edit},
};

} // namespace

void post_process_params(std::string_view command, Json& payload) {
    const Shape* shape = find_row(shapes, command);
    try {
        (shape ? shape->apply : shape_other)(payload);
    } catch (const std::exception& failure) {
        Log_Channel{}.warning("post_process_params - ", failure.what());
    }
}

} // namespace com::zentravox::server::webrtc
