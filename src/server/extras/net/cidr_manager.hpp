#pragma once

#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/errors/error.hpp"
#include "server/extras/net/range_table.hpp"

namespace com::zentravox {

/// A named list of IPv4 and IPv6 ranges. Any thread may load or ask; a load blocks lookups only for a swap.
///
/// The file has one `address` or `address/prefix length` a line. Lines that are empty or begin with '#' are skipped.
class CIDRManager {
public:
    explicit CIDRManager(std::string name) : m_name(std::move(name)) {}

    /// Loads the first of the paths, divided by '|', that exists. If none does, it writes the default lines to the
    /// first, but only once in the manager's life. A failure leaves the former list in force.
    /// @return "invalid parameter" for a bad line; "file input/output error" when there is nothing to read.
    Error loadFromFile(std::string_view candidates, const std::vector<std::string>& default_lines);

    /// An IPv4 address in IPv6 form is looked up among the IPv6 ranges only.
    bool contains(const std::string& address) const;

private:
    Error writeDefaultFile(const std::string& path, const std::vector<std::string>& lines);

    std::atomic<bool> m_default_written = false;
    const std::string m_name;

    mutable std::shared_mutex m_mutex;
    std::string m_text;
    Range_Table<std::uint32_t> m_ipv4;
    Range_Table<__uint128_t> m_ipv6;
};

} // namespace com::zentravox
