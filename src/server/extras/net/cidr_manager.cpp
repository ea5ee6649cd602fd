#include "server/extras/net/cidr_manager.hpp"

#include <arpa/inet.h>

#include <array>
#include <fstream>
#include <mutex>
#include <optional>

#include <boost/lexical_cast.hpp>

#include "common/files/file_helpers.hpp"
#include "common/text/string_helper.hpp"
#include "log/log.hpp"

namespace com::zentravox {
namespace {

constexpr Log_Channel logger{"CIDRManager"};
constexpr std::string_view blanks = " \r\n";
constexpr std::uint16_t no_prefix_length = 0xFFFF;

using Ipv4 = std::uint32_t;
using Ipv6 = __uint128_t;

template <class Address>
std::optional<Address> parse_address(std::string text) {
    constexpr bool is_ipv6 = std::is_same_v<Address, Ipv6>;
    if (is_ipv6) text = text.substr(0, text.find('%'));
    std::array<std::uint8_t, sizeof(Address)> bytes{};
    if (inet_pton(is_ipv6 ? AF_INET6 : AF_INET, text.c_str(), bytes.data()) != 1) return std::nullopt;

    Address address = 0;
    for (const std::uint8_t byte : bytes) address = address << 8 | byte;
    return address;
}

/// The ranges of a file, as far as it has been read.
struct Range_List {
    bool add_line(const std::string& line) {
        const auto slash = line.find('/');
        std::uint16_t prefix_length = no_prefix_length;
        try {
            if (slash != line.npos) prefix_length = boost::lexical_cast<std::uint16_t>(line.substr(slash + 1));
        } catch (const boost::bad_lexical_cast& error) {
            logger.error("Invalid mask ", line, " ", error.what());
            return false;
        }
        const std::string address = line.substr(0, slash);
        return address.find(':') == address.npos ? add<Ipv4>(ipv4, address, prefix_length)
                                                 : add<Ipv6>(ipv6, address, prefix_length);
    }

    template <class Address>
    bool add(auto& ranges, const std::string& address_text, unsigned prefix_length) {
        constexpr unsigned longest = Range_Table<Address>::address_bits;
        if (prefix_length == no_prefix_length) prefix_length = longest;
        const auto address = parse_address<Address>(address_text);
        if (!address) {
            logger.error("Invalid ip address ", address_text);
            return false;
        }
        if (prefix_length > longest) {
            logger.error("Invalid mask ", address_text, "/", prefix_length);
            return false;
        }
        ranges.emplace_back(*address, prefix_length);
        text += concat(address_text, "/", prefix_length, ", ");
        return true;
    }

    std::vector<Range_Table<Ipv4>::Range> ipv4;
    std::vector<Range_Table<Ipv6>::Range> ipv6;
    std::string text;
};

std::optional<std::string> first_existing(std::string_view candidates) {
    for (const std::string& path : StringHelper::split(candidates, '|', blanks)) {
        if (CustomFileHelpers::fileExists(path)) return path;
    }
    return std::nullopt;
}

} // namespace

Error CIDRManager::loadFromFile(std::string_view candidates, const std::vector<std::string>& default_lines) {
    std::optional<std::string> path = first_existing(candidates);
    if (!path) {
        path = candidates.substr(0, candidates.find('|'));
        if (auto error = writeDefaultFile(*path, default_lines)) return error;
    }

    Range_List list;
    std::ifstream file(*path);
    for (std::string line; std::getline(file, line);) {
        line = StringHelper::trim(line, blanks);
        if (!line.empty() && !line.starts_with('#') && !list.add_line(line)) return Error::invalid_parameter;
    }
    if (!file.eof()) {
        logger.warning("unable to load ", m_name, ", filename: ", *path);
        return Error::file_input_output_error;
    }

    Range_Table<Ipv4> ipv4(std::move(list.ipv4));
    Range_Table<Ipv6> ipv6(std::move(list.ipv6));
    {
        const std::lock_guard lock(m_mutex);
        if (list.text == m_text) return Error::ok;
        m_text = list.text;
        std::swap(m_ipv4, ipv4);
        std::swap(m_ipv6, ipv6);
    }
    logger.info("updated ", m_name, " ips: ", list.text);
    return Error::ok;
}

bool CIDRManager::contains(const std::string& address) const {
    const auto ipv6 = parse_address<Ipv6>(address);
    const auto ipv4 = parse_address<Ipv4>(address);
    const std::shared_lock lock(m_mutex);
    return ipv6 ? m_ipv6.contains(*ipv6) : ipv4 && m_ipv4.contains(*ipv4);
}

Error CIDRManager::writeDefaultFile(const std::string& path, const std::vector<std::string>& lines) {
    if (m_default_written.exchange(true)) return Error::file_input_output_error;
    // A file that cannot be written is reported when it cannot be read.
    std::ofstream file(path);
    for (const std::string& line : lines) file << line << '\n';
    return Error::ok;
}

} // namespace com::zentravox
