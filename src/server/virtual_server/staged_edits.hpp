#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "common/commands/parameter_parser.hpp"
#include "common/errors/error.hpp"
#include "common/properties/property_tables.hpp"
#include "common/properties/variables.hpp"

namespace com::zentravox::server {

/// The values that the host has set for one owner, and not yet flushed.
class Stage {
public:
    using Value = std::variant<int, std::uint64_t, std::string_view>;

    /// @param wrong_owner  The answer to a call for another owner than the staged one.
    Stage(const VariablesPrototype& table, Error wrong_owner) : m_table(table), m_wrong_owner(wrong_owner) {}

    /// The first value binds the stage to its owner, even if it does not convert.
    Error set(std::uint64_t owner, std::size_t index, Value value);

    /// Empties the stage into the parameters of a request, and hands that to the operation that serves clients.
    template <class Operation>
    Error flush(std::uint64_t owner, Operation operation) {
        if (!m_record || owner != m_owner) return m_wrong_owner;
        const ParameterParser request(m_record->buildString(vf_all, true));
        m_record.reset();
        return operation(request);
    }

private:
    const VariablesPrototype& m_table;
    const Error m_wrong_owner;
    std::optional<Variables> m_record;
    std::uint64_t m_owner = 0;
};

/// The stages of one virtual server, under its lock.
class Staged_Edits {
public:
    /// The owner of the server's stage, and of a channel that is yet to be created.
    static constexpr std::uint64_t no_id = 0;

    Stage client{registeredClientVariables(), Error::invalid_client_id};
    Stage channel{registeredChannelVariables(), Error::invalid_channel_id};
    Stage server{registeredVirtualServerVariables(), Error::invalid_parameter_count};
};

} // namespace com::zentravox::server
