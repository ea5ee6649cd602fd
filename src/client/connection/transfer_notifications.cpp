/*
 * Handles the server's messages about file transfers. Starts and status reports go to the file
 * manager, while file lists go to the host as events. File information can belong to either: the
 * queue of asked questions decides, and its oldest entry collects the information while it is
 * open. A question passes from ask_stored_size through settle_opening and processFileInfo to
 * settle_stored_size_question. These steps rely on replies coming in the order of sending, and
 * each first discards what an earlier connection left behind.
 */
#include "client/connection/transfer_notifications.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "client/connection/notification_reading.hpp"
#include "client/filetransfer/commands.hpp"

namespace com::zentravox::client {
namespace {

// Addresses that stand for any interface and so cannot be connected to. The first also serves when
// the server names no address, and it has to stay first because downloads use only that one.
constexpr std::array<std::string_view, 3> wildcards{"0.0.0.0", "::", "0::0"};
constexpr std::size_t most_unanswered_questions = 1024;

} // namespace

// Holds what differs between an upload and a download, so that start_transfer can serve both.
struct Transfer_Notifications::Direction {
    std::string_view amount_name;

    /// The addresses by which the server means the one that we reach it at.
    std::span<const std::string_view> own_addresses;
    clientlib::Stop_Info (File_Transfers::*start)(std::uint64_t, const Transfer_Start&, std::uint64_t);
};

Error Transfer_Notifications::processStartFileUpload(const ParameterParser& command) {
    return start_transfer(command, {"seekpos", wildcards, &File_Transfers::start_upload});
}

Error Transfer_Notifications::processStartFileDownload(const ParameterParser& command) {
    return start_transfer(command, {"size", std::span(wildcards).first(1), &File_Transfers::start_download});
}

Error Transfer_Notifications::start_transfer(const ParameterParser& command, const Direction& direction) {
    File_Transfers* const files = m_state.services.file_manager;
    if (!files) return Error::undefined_error;
    const std::uint64_t handler = m_state.m_serverConnectionHandlerID;
    Transfer_Start start;
    std::optional<std::string> addresses;
    std::uint64_t amount = 0;
    std::optional<unsigned> protocol;
    if (auto error = read_parameters(command, "clientftfid", start.client_transfer_id, "serverftfid",
                                     start.server_transfer_id, "ftkey", start.key, "port", start.port, "ip", addresses,
                                     direction.amount_name, amount, "proto", protocol)) {
        return error;
    }
    // A missing protocol number counts as 0, and both mean the old protocol.
    start.old_protocol = protocol.value_or(0) == 0;
    start.address = addresses ? addresses->substr(0, addresses->find(',')) : wildcards.front();

    if (std::ranges::count(direction.own_addresses, start.address) != 0) {
        // The server cannot always tell by which address it is reached, so the remote address of
        // the running connection is used. If that is gone, the transfer is cancelled with an
        // error, while the message itself counts as handled.
        const auto link = m_state.m_pPacketHandler.connection();
        if (!link) {
            files->cancel(handler, start.client_transfer_id, false, Error::could_not_open_file_transfer_connection);
            return Error::ok;
        }
        start.address = link->getRemoteIPAsString();
    }

    // The host could not name the transfer to the server when it halted it, so that is done now.
    const auto stop = (files->*direction.start)(handler, start, amount);
    // All three conditions are needed: the start was refused as cancelled, the host had halted the
    // transfer, and the server's id for it is known.
    if (stop.error == Error::file_transfer_canceled && stop.halted && stop.server_transfer_id != 0) {
        m_sender.sendCommandPacket(
            clientlib::create_servermessage_ftstop(stop.server_transfer_id, start.client_transfer_id, stop.delete_file),
            stop.return_code ? stop.return_code->c_str() : nullptr);
    }
    return Error::ok;
}

Error Transfer_Notifications::processStatusFileTransfer(const ParameterParser& command) {
    File_Transfers* const files = m_state.services.file_manager;
    if (!files) return Error::undefined_error;
    std::uint16_t transfer = 0;
    std::uint32_t status = 0;
    std::string message;
    std::uint64_t size = 0;
    if (auto error =
            read_parameters(command, "clientftfid", transfer, "status", status, "msg", message, "size", size)) {
        return error;
    }
    files->set_remote_size_and_cancel(m_state.m_serverConnectionHandlerID, transfer, size, Error::from_code(status));
    return Error::ok;
}

Error Transfer_Notifications::processFileList(const ParameterParser& command) {
    const MultiParameterParser sets(command);
    ChannelID channel = 0;
    std::string path;
    // Channel, path and return code are read from the first set only and hold for every entry of
    // the list.
    if (auto error = read_parameters(*sets.begin(), "cid", channel, "path", path)) return error;
    const std::string return_code = sets.begin()->getParamValue("return_code");

    for (const ParameterParser& set : sets) {
        std::string name;
        std::uint64_t size = 0, datetime = 0;
        int type = 0;
        std::optional<std::uint64_t> incomplete_size;
        if (auto error = read_parameters(set, "name", name, "size", size, "datetime", datetime, "type", type,
                                         "incompletesize", incomplete_size)) {
            return error;
        }
        // Entries are posted as they are read, so if the third is malformed the host has already
        // had the first two.
        m_state.events.post(&ClientUIFunctions::onFileListEvent, channel, path, name, size, datetime,
                            static_cast<std::uint8_t>(type), incomplete_size.value_or(0), return_code);
    }
    return Error::ok;
}

Error Transfer_Notifications::processFileListFinished(const ParameterParser& command) {
    ChannelID channel = 0;
    std::string path;
    if (auto error = read_parameters(command, "cid", channel, "path", path)) return error;
    m_state.events.post(&ClientUIFunctions::onFileListFinishedEvent, channel, path);
    return Error::ok;
}

// Unlike processFileList, this reads every entry before it delivers one, so a malformed entry
// discards the whole message.
Error Transfer_Notifications::processFileInfo(const ParameterParser& command) {
    std::vector<File_Info> entries;
    for (const ParameterParser& set : MultiParameterParser(command)) {
        File_Info& info = entries.emplace_back();
        if (auto error = read_parameters(set, "cid", info.channel, "name", info.name, "size", info.size, "datetime",
                                         info.datetime)) {
            return error;
        }
    }
    if (entries.empty()) return Error::ok;
    const auto lock = m_state.lock();
    // The check and the storing share one lock, so the question cannot be settled between them.
    if (is_answering_question()) {
        // The count adds up over several messages. Two messages of one entry each make 2, which
        // later disqualifies the answer, although only the last entry is kept.
        m_answer_entries += entries.size();
        m_answer = std::move(entries.back());
        return Error::ok;
    }
    for (const File_Info& info : entries) report(info);
    return Error::ok;
}

void Transfer_Notifications::report(const File_Info& info) const {
    m_state.events.post(&ClientUIFunctions::onFileInfoEvent, info.channel, info.name, info.size, info.datetime);
}

Error Transfer_Notifications::ask_stored_size(const Size_Question& question) {
    ParameterBuilder command = clientlib::create_servermessage_ftgetfileinfo();
    clientlib::append_servermessage_ftgetfileinfo(command, question.channel_id, question.password_hash,
                                                  question.file_name);
    // No server has a channel 0, so none looks for the file.
    ParameterBuilder opening = clientlib::create_servermessage_ftgetfileinfo();
    clientlib::append_servermessage_ftgetfileinfo(opening, 0, "", "");

    // Held over both sends, so that no reply can be settled before the question has been recorded.
    const auto lock = m_state.lock();
    // Comes before the limit is checked, so that only questions of the present connection count
    // towards it.
    forget_earlier_connections();
    // A server that never replies could otherwise have them pile up.
    if (m_asked.size() >= most_unanswered_questions) return Error::currently_not_possible;
    if (auto error = m_sender.send_on_connection(question.connection, opening, nullptr, question_opening_tag))
        return error;
    // Recorded between the two sends: if the opening fails, no reply is due and no entry may
    // exist; once it has gone, its refusal will come and needs an entry to match.
    Asked& asked = m_asked.emplace_back(question.connection, question.transfer_id, question.channel_id);
    if (auto error = m_sender.send_on_connection(question.connection, command, nullptr, stored_size_tag))
        return error; // The opening's reply will find nothing behind it.
    asked.has_gone = true;
    return Error::ok;
}

void Transfer_Notifications::settle_opening() {
    const auto lock = m_state.lock();
    forget_earlier_connections();
    if (m_asked.empty() || m_asked.front().is_open) return; // Not a reply that the server owes.
    // The question itself could not be sent, so no second reply will follow. Left in place, the
    // entry would take the replies meant for the next one.
    if (!m_asked.front().has_gone) {
        m_asked.pop_front();
        return;
    }
    // From here file information counts as the answer, so anything left from before is cleared.
    m_asked.front().is_open = true;
    m_answer.reset();
    m_answer_entries = 0;
}

// Removes the oldest question whatever the outcome, so that the next reply meets the next
// question. For a question about channel 5, a single entry from channel 5 with size 2048 yields
// 2048; two entries, or one from another channel, yield nothing.
auto Transfer_Notifications::settle_stored_size_question() -> std::optional<Stored_Size> {
    const auto lock = m_state.lock();
    forget_earlier_connections();
    if (m_asked.empty()) return std::nullopt;
    const Asked asked = m_asked.front();
    m_asked.pop_front();
    const std::optional<File_Info> answer = std::exchange(m_answer, std::nullopt);
    const bool is_one_entry = std::exchange(m_answer_entries, 0) == 1;
    // A refusal has no answer, and leaves the upload to its time-out; so does a reply out of turn.
    if (!asked.is_open || !answer || !is_one_entry || answer->channel != asked.channel_id) return std::nullopt;
    return Stored_Size{asked.transfer_id, answer->size};
}

void Transfer_Notifications::take_stored_size(const Stored_Size& stored) {
    if (File_Transfers* const files = m_state.services.file_manager)
        files->take_stored_size(m_state.m_serverConnectionHandlerID, stored.transfer_id, stored.size);
}

/// Whether what comes now is the answer to the oldest question.
bool Transfer_Notifications::is_answering_question() {
    forget_earlier_connections();
    return !m_asked.empty() && m_asked.front().is_open;
}

/// What an ended connection asked has no answer to come.
void Transfer_Notifications::forget_earlier_connections() {
    // Must run before the erasure, since the collected answer belongs to the front entry. With
    // attempt 3 and questions from 2, 2 and 3, the answer is cleared and the last question stays.
    // If the front is already from 3, the answer is kept.
    if (!m_asked.empty() && m_asked.front().connection != m_state.m_attempt) {
        m_answer.reset();
        m_answer_entries = 0;
    }
    std::erase_if(m_asked, [&](const Asked& asked) { return asked.connection != m_state.m_attempt; });
}

} // namespace com::zentravox::client
