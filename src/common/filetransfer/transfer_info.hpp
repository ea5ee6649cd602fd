#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/bandwidth/bandwidth_calculator.hpp"

namespace com::zentravox::commonlib {

/// The length of the key with which a client's connection names its transfer.
inline constexpr std::size_t transfer_key_length = 32;

enum class Sending_Side : std::uint32_t { LOCAL_IS_SENDING, REMOTE_IS_SENDING };

enum class File_Transfer_State : std::uint32_t {
    INITIALISING, ///< The file is being opened, or the peer awaited.
    ACTIVE,
    FINISHED, ///< Ended with a status, and kept a while so that it can still be asked about.
    REMOVED,
};

/// The one of a pair that belongs to a transfer's direction.
auto& in_direction(Sending_Side side, auto& up_and_down) {
    return side == Sending_Side::LOCAL_IS_SENDING ? up_and_down.up : up_and_down.down;
}

struct File_Transfer_Immutable_Info {
    std::uint16_t transfer_id = 0;
    std::string file_name;
    std::string local_path;    ///< A folder, with its trailing separator.
    std::string remote_path{}; ///< Likewise, on the peer.
    bool overwrite = false;
    bool resume = false;
    Sending_Side sending_side = Sending_Side::LOCAL_IS_SENDING;

    std::string get_local_filename() const { return local_path + file_name; }
    std::string get_remote_filename() const { return remote_path + file_name; }
    bool is_sender() const { return sending_side == Sending_Side::LOCAL_IS_SENDING; }
};

struct File_Transfer_Mutable_Info {
    std::uint64_t local_size = 0;  ///< Of the file here.
    std::uint64_t remote_size = 0; ///< Of the file on the peer, as far as is known.
    std::uint64_t file_size = 0;   ///< Of the whole file.
    std::uint64_t offset = 0;      ///< Where in the file this transfer began.
    std::uint64_t transferred = 0;
    std::uint16_t remote_transfer_id = 0;
    File_Transfer_State state = File_Transfer_State::INITIALISING;

    std::uint64_t position() const { return offset + transferred; }
    bool has_ended() const { return state >= File_Transfer_State::FINISHED; }
};

struct Transfer_Bandwidth_Info {
    Sending_Side sending_side = Sending_Side::LOCAL_IS_SENDING;
    bandwidth::Bandwidth_All_Info bandwidth;

    double current_speed() const { return in_direction(sending_side, bandwidth.current); }
    double average_speed() const { return in_direction(sending_side, bandwidth.average); }
};

using Shared_Immutable_Info = std::shared_ptr<const File_Transfer_Immutable_Info>;

/// Told that a transfer's file is open. It runs on the manager's thread, with no lock held.
using Transfer_Ready = std::function<void(const Shared_Immutable_Info&, const File_Transfer_Mutable_Info&)>;

} // namespace com::zentravox::commonlib
