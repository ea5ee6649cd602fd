/*
 * Turns server events into JSON texts and gathers them in a batch. A handler builds the "data"
 * part, `record` adds the common fields and renders the text, and `queue_event` appends it. The
 * batch is emptied by `State::take`, which runs on the timer's strand, while events arrive on the
 * caller's thread; the mutex in `State` guards what the two share. Problems are logged as warnings
 * and do not reach the caller, except in `onClientConnected`, which answers with an error code.
 */
#include "server/extras/events/event_json.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <mutex>

#include "log/log.hpp"
#include "server/extras/events/event_objects.hpp"

namespace com::zentravox {
namespace {

using namespace event_objects;

constexpr std::chrono::milliseconds batch_time{10};
constexpr std::size_t batch_size = 100;

/// A text that is not UTF-8 costs its record, and no more.
void guarded(std::string_view log_prefix, auto operation) {
    try {
        operation();
    } catch (const std::exception& error) {
        Log_Channel{}.warning(log_prefix, error.what());
    }
}

// Without an invoker the key "invoker" is absent rather than null.
Json invoked_by(const Client* invoker, Json data) {
    if (invoker) data["invoker"] = client_identity(*invoker);
    return data;
}

} // namespace

struct ServerLibEventJSON::State {
    /// The records are freed after the lock is released.
    std::vector<std::string> take() {
        const std::lock_guard lock(mutex);
        // Leaves the batch empty, so the next record is again number one and starts the timer.
        return std::exchange(batch, {});
    }

    std::mutex mutex;
    std::vector<std::string> batch;
};

// The strand keeps the handlers from running at the same time even if several threads run the
// context. The clock is held by reference and must outlive this object.
ServerLibEventJSON::ServerLibEventJSON(boost::asio::io_context& io, const Clock& clock)
    : m_clock(clock), m_timer(boost::asio::make_strand(io)), m_state(std::make_shared<State>()) {}

ServerLibEventJSON::~ServerLibEventJSON() {
    // The posted handler owns a share of the state, so it need not run before the members are
    // destroyed.
    flush();
}

std::vector<std::string> ServerLibEventJSON::batch() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->batch;
}

// Unlike the other handlers this one has a result, so a record that cannot be built is reported as
// `invalid_parameter`. A failure inside `queue_event` is caught there and still gives `ok`.
Error ServerLibEventJSON::onClientConnected(const Variables& server, const Client& client, const Channel& channel) try {
    record("zentravox.client_connected", named_server(server),
           {{"channel", place_of(client, channel)}, {"client", described_client(client)}});
    return Error::ok;
} catch (const std::exception&) {
    return Error::invalid_parameter;
}

void ServerLibEventJSON::onClientDisconnected(const Variables& server, const Client& client, const Channel& channel,
                                              ReasonID why, const std::string& message) {
    guarded("onClientDisconnected - ", [&] {
        record("zentravox.client_disconnected", named_server(server),
               {{"channel", place_of(client, channel)},
                {"client", described_client(client)},
                {"reason", reason(why, message)}});
    });
}

void ServerLibEventJSON::onClientMoved(const Variables& server, const Client& client, const Channel& from,
                                       const Channel& to, ReasonID why, const std::string& message) {
    guarded("onClientMoved - ", [&] {
        record("zentravox.client_moved", named_server(server),
               {{"old_channel", place_of(client, from)},
                {"new_channel", place_of(client, to)},
                {"client", described_client(client)},
                {"reason", reason(why, message)}});
    });
}

void ServerLibEventJSON::onChannelCreated(const Variables& server, const Client* invoker, Channels channels) {
    guarded("onChannelCreated - ", [&] { record_each("zentravox.channel_created", server, invoker, channels); });
}

void ServerLibEventJSON::onChannelEdited(const Variables& server, const Client* invoker, const Channel& channel) {
    guarded("onChannelEdited - ",
            [&] { record_each("zentravox.channel_edited", server, invoker, std::array{&channel}); });
}

void ServerLibEventJSON::onChannelDeleted(const Variables& server, const Client* invoker, Channels channels) {
    guarded("onChannelDeleted - ", [&] { record_each("zentravox.channel_deleted", server, invoker, channels); });
}

void ServerLibEventJSON::onVirtualServerCreated(const Variables& server, bool deployed) {
    guarded("onVirtualServerCreated - ", [&] {
        // The null pointer becomes a JSON null, so "data" is present in this record too.
        record(deployed ? "zentravox.server_deployed" : "zentravox.server_created", described_server(server), nullptr);
    });
}

void ServerLibEventJSON::onVirtualServerStarted(const Variables& server, Channels channels) {
    record_with_channels("zentravox.server_started", server, channels);
}

void ServerLibEventJSON::onVirtualServerStopped(const Variables& server, Channels channels) {
    record_with_channels("zentravox.server_stopped", server, channels);
}

void ServerLibEventJSON::onVirtualServerDestroyed(const Variables& server) {
    guarded("onVirtualServerDestroyed - ",
            [&] { record("zentravox.server_deleted", described_server(server), nullptr); });
}

void ServerLibEventJSON::onClientCreated(const Variables& server, const Client& client) {
    guarded("onClientCreated - ", [&] {
        record("zentravox.client_created", named_server(server), {{"client", described_account(client)}});
    });
}

void ServerLibEventJSON::onClientDestroyed(const Variables& server, const Client& client) {
    guarded("onClientDestroyed - ", [&] {
        record("zentravox.client_deleted", named_server(server), {{"client", described_account(client)}});
    });
}

void ServerLibEventJSON::onClientUpdateHomebase(const Variables& server, ClientDBID database_id,
                                                const std::string& identifier, bool set) {
    guarded("onClientUpdateHomebase - ", [&] {
        Json data;
        // Indexing a null JSON value turns it into an object, which creates both levels:
        // {"client": {"id": {"uid": ..., "dbid": ...}}}.
        data["client"]["id"] = {{"uid", identifier}, {"dbid", database_id}};
        record(set ? "zentravox.client_homebase_set" : "zentravox.client_homebase_unset", named_server(server),
               std::move(data));
    });
}

void ServerLibEventJSON::onChatRequest(const Variables& server, const std::string& type, const Client& requester,
                                       const Client& target) {
    guarded("onChatRequest - ", [&] {
        Json data;
        data["chat"]["request"] = {
            {"requesting_client", named_client(requester)}, {"target_client", named_client(target)}, {"type", type}};
        record("zentravox.chat_request", named_server(server), std::move(data));
    });
}

void ServerLibEventJSON::onChatMessageDeleted(const Variables& server, const Client* invoker,
                                              const std::string& room_alias, std::span<const std::string> messages) {
    guarded("onChatMessageDeleted - ", [&] {
        // The explicit array type keeps "messages" a list in every case, and an empty span gives
        // [].
        record("zentravox.chat_message_deleted", named_server(server),
               invoked_by(invoker,
                          {{"roomAlias", room_alias}, {"messages", Json::array_t(messages.begin(), messages.end())}}));
    });
}

void ServerLibEventJSON::record(std::string_view event, Json server, Json data) {
    // Cuts off what is finer than a microsecond and never rounds up: 1.2345678 s becomes 1.234567
    // s.
    const auto now = std::chrono::floor<std::chrono::microseconds>(m_clock.calendar_now());
    const Json object{
        {"event", event}, {"timestamp", timestamp(now)}, {"server", std::move(server)}, {"data", std::move(data)}};
    // Throws if any text in the object is not valid UTF-8. That happens before the batch is
    // touched, so no broken record gets into it.
    queue_event(object.dump());
}

// Writes a separate record for each channel, with its own timestamp, and skips null pointers. No
// channels means no record. It catches nothing itself, so callers wrap it in `guarded`.
void ServerLibEventJSON::record_each(std::string_view event, const Variables& server, const Client* invoker,
                                     Channels channels) {
    for (const Channel* channel : channels) {
        if (channel)
            record(event, named_server(server), invoked_by(invoker, {{"channel", described_channel(*channel)}}));
    }
}

// In contrast to `record_each` this writes a single record that lists all the channels, and it
// does so even if there are none.
void ServerLibEventJSON::record_with_channels(std::string_view event, const Variables& server, Channels channels) {
    guarded("onVirtualServerStartedORStopped - ", [&] {
        // Starting from an array makes an empty list render as [] and not as null.
        Json list = Json::array();
        for (const Channel* channel : channels) {
            if (channel) list.push_back(described_channel(*channel));
        }
        record(event, described_server(server), {{"channels", std::move(list)}});
    });
}

void ServerLibEventJSON::queue_event(std::string text) {
    guarded("queue_event - ", [&] {
        std::unique_lock lock(m_state->mutex);
        m_state->batch.push_back(std::move(text));
        // The count is taken under the lock, because a handler may empty the batch right after it
        // is released.
        const std::size_t count = m_state->batch.size();
        lock.unlock();

        // Equality makes the hundredth record ask for the flush just once. Records 101 and later
        // may still join before the posted handler runs, and they leave with the same batch.
        if (count == batch_size) flush();
        // Only the first record of a batch starts the timer. Restarting it for each one would put
        // off the flush as long as events keep coming.
        if (count != 1) return;
        m_timer.expires_after(batch_time);
        // The handler captures the state and not `this`, which may be gone by then.
        m_timer.async_wait([state = m_state](const boost::system::error_code& error) {
            // A cancelled wait must not empty the batch: `flush` posts its own handler for that,
            // and a restarted timer has a new wait.
            if (error != boost::asio::error::operation_aborted) state->take();
        });
    });
}

void ServerLibEventJSON::flush() {
    // If the wait has already expired, its handler still runs. That is harmless, since taking an
    // empty batch does nothing.
    m_timer.cancel();
    boost::asio::post(m_timer.get_executor(), [state = m_state] { state->take(); });
}

} // namespace com::zentravox
