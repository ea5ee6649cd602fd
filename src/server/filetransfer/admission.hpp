#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>

namespace com::zentravox::serverlib {

/// The places in which connections wait until they have sent their key. Each registered transfer reserves one for its
/// client's address, and all other connections share a few, so that strangers cannot crowd out a client.
class Admission {
public:
    static constexpr std::size_t shared_places = 20;

    struct Place {
        std::string address;
        bool expected = false;
    };

    void expect(const std::string& address) { m_expected_addresses.insert(address); }
    void stop_expecting(const std::string& address) { m_expected_addresses.extract(address); }

    /// Nothing when no place is free.
    std::optional<Place> admitConnection(const std::string& address) {
        const bool expected = m_expected_addresses.count(address) > m_pending_expected.count(address);
        if (!expected && m_pending_unexpected.size() >= shared_places) return std::nullopt;
        pending(expected).insert(address);
        return Place{address, expected};
    }

    void releaseAdmission(const Place& place) { pending(place.expected).extract(place.address); }

private:
    using Addresses = std::multiset<std::string>;

    Addresses& pending(bool expected) { return expected ? m_pending_expected : m_pending_unexpected; }

    Addresses m_expected_addresses;
    Addresses m_pending_expected;
    Addresses m_pending_unexpected;
};

} // namespace com::zentravox::serverlib
