/*
 * Measures how a connection copes with bulk data. The server queues large values of one client
 * variable, then a single loop polls the client for the last of them while sending numbered texts
 * the other way. Texts sent and texts heard are matched by their position, which gives the longest
 * wait.
 */
#include "system/endurance/bulk_transfer.hpp"

#include <algorithm>
#include <cstdint>
#include <random>
#include <thread>

namespace com::zentravox::test {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto last_answers = 10s;

// Compares the client's own copy of its meta data with the value that was set last. Earlier parts
// differ from it, so they do not count as arrival.
class Meta_Data_Watch {
public:
    Meta_Data_Watch(const User& user, std::string expected)
        : m_handler(user.handler()), m_client(user.id()), m_expected(std::move(expected)) {}

    bool has_arrived() const {
        char* data = nullptr;
        if (zvxclient_getClientVariableAsString(m_handler, m_client, CLIENT_META_DATA, &data) != ERROR_ok) return false;
        const bool arrived = m_expected == data;
        zvxclient_freeMemory(data);
        return arrived;
    }

private:
    const std::uint64_t m_handler;
    const std::uint16_t m_client;
    const std::string m_expected;
};

} // namespace

std::string incompressible_text(std::size_t size, unsigned seed) {
    std::mt19937 dice(seed);
    std::uniform_int_distribution<int> letter('!', '~');
    std::string text(size, ' ');
    for (char& character : text) character = static_cast<char>(letter(dice));
    return text;
}

Bulk_Outcome transfer_bulk(const Server& server, const User& user, const Bulk_Transfer& transfer) {
    std::string last;
    for (int part = 0; part < transfer.parts; ++part) {
        // A seed for each part makes the parts differ, yet the same in every run.
        last = incompressible_text(transfer.part_size, static_cast<unsigned>(part) + 3);
        must(zvxserver_setClientVariableAsString(server.id(), user.id(), CLIENT_META_DATA, last.c_str()));
        must(zvxserver_flushClientVariable(server.id(), user.id()));
    }
    const Meta_Data_Watch watch(user, std::move(last));

    Bulk_Outcome outcome;
    std::vector<Clock::time_point> sent_at;
    const auto hear_texts = [&] {
        for (const Event& event : server.events().take_all()) {
            // The number of texts already taken is the index of the next one's sending time. An
            // event beyond the texts sent so far has no such time and is passed over.
            if (event.name != "onServerTextMessageEvent" || outcome.taken.size() >= sent_at.size()) continue;
            outcome.longest_wait = std::max<std::chrono::duration<double>>(
                outcome.longest_wait, Clock::now() - sent_at[outcome.taken.size()]);
            outcome.taken.push_back(event.text(1));
        }
    };
    const auto start = Clock::now();
    for (auto next_text = start;; std::this_thread::sleep_for(50ms)) {
        hear_texts();
        // Taken before the look at the data, and renewed on each pass, so it is also right when
        // the loop ends by a lost connection or by running out of patience.
        outcome.took = Clock::now() - start;
        outcome.stayed_connected = !user.events().has("onConnectStatusChangeEvent", {STATUS_DISCONNECTED});
        outcome.arrived = watch.has_arrived();
        if (outcome.arrived || !outcome.stayed_connected || outcome.took > transfer.patience) break;
        if (Clock::now() < next_text) continue;
        // Counted from the planned time, not from now, so a late pass does not shift the later
        // texts.
        next_text += transfer.between_texts;
        const std::string text = Bulk_Outcome::text(outcome.texts);
        const auto now = Clock::now();
        // A refused text leaves the counter and the sending times alone, so the same number is
        // tried again at the next turn and positions still match.
        if (zvxclient_requestSendServerTextMsg(user.handler(), text.c_str(), nullptr) != ERROR_ok) continue;
        sent_at.push_back(now);
        ++outcome.texts;
    }
    // Texts sent shortly before the loop ended may still be on their way, so they get some time to
    // be heard.
    for (const auto end = Clock::now() + last_answers; outcome.taken.size() < sent_at.size() && Clock::now() < end;) {
        std::this_thread::sleep_for(50ms);
        hear_texts();
    }
    return outcome;
}

} // namespace com::zentravox::test
