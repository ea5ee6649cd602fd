#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace com::zentravox {

/// The type that a property is stored in. `vt_none` marks an index that is not registered.
enum VariableType : std::uint8_t { vt_none, vt_int, vt_uint, vt_uint64, vt_string, vt_bool, vt_double };

/// The flag bits of a property. Operations select properties by a mask of these.
enum Variable_Flag : int {
    vf_none = 0,                  ///< Never rendered, and refused when a command names it.
    vf_stored = 0x0001,           ///< Written by `Variables::saveToFile`.
    vf_public = 0x0002,           ///< Every client may see it.
    vf_on_request = 0x0004,       ///< Sent when asked for by itself: the channel description.
    vf_extended = 0x0008,         ///< Sent in answer to a request for variables.
    vf_write_only = 0x0010,       ///< Clients send it; no notification does.
    vf_client_view = 0x0020,      ///< Part of a client's announcement, but not of the updates that it sends.
    vf_own_init = 0x0040,         ///< Told to a client about itself at login.
    vf_server_to_client = 0x0080, ///< Marks the loss rates of that direction; selects nothing by itself.
    vf_init = 0x0100,             ///< Exchanged at login.
    vf_internal = 0x0200,         ///< Bookkeeping, secrets and addresses.
    vf_connection_info = 0x0400,  ///< A statistic: a value that does not convert does not stop parsing.
    vf_all = 0xFFFF,              ///< The mask for every property that has any flag.
};

/// One entry of a property record.
struct VariableItem {
    /// The alternatives stand in the order of `VariableType`.
    using Value = std::variant<std::monostate, std::int32_t, std::uint32_t, std::uint64_t, std::string, bool, double>;

    Value value;
    int flags = vf_none;
    bool isSet = false; ///< A value was written; a default does not count.

    VariableType type() const { return static_cast<VariableType>(value.index()); }
    bool has_any(int mask) const { return (flags & mask) != 0; }

    /// Compares type and value only. A NaN differs from everything.
    bool operator==(const VariableItem& other) const { return value == other.value; }
};

} // namespace com::zentravox
