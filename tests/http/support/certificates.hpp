#pragma once

#include <filesystem>
#include <string>

#include "support/temp_folder.hpp"

namespace com::zentravox::test {

/// A certificate authority, run by the openssl program.
class Certificate_Authority {
public:
    Certificate_Authority();

    std::filesystem::path certificate() const { return m_folder / "authority.pem"; }

    /// A PEM file with a new key and its certificate for the host.
    std::filesystem::path issue(const std::string& host) const;

private:
    Temp_Folder m_folder;
};

/// Stands in for the system's certificate store in the clients that are made from now on. It begins empty.
class Certificate_Store {
public:
    Certificate_Store();

    void trust(const Certificate_Authority& authority) const;

private:
    Temp_Folder m_folder;
};

} // namespace com::zentravox::test
