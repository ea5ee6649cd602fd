#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "base/bytes.hpp"
#include "common/encryption/certificates/certificate_data.hpp"
#include "crypto_backend/base64.hpp"

namespace com::zentravox3::zv_common {

/// The key whose 32 bytes are all this one.
inline zvxcert::Public_Key key_of(char byte) {
    zvxcert::Public_Key_t bytes;
    bytes.fill(static_cast<std::uint8_t>(byte));
    return zvxcert::Public_Key(bytes);
}

inline std::string entry_of(char byte, std::size_t length = 32) {
    return std::string(length, byte);
}

/// A list's body, encoded by hand: the tag of field 1, a length and the bytes for each entry.
inline std::string list_of(const std::vector<std::string>& entries) {
    std::string body;
    for (const std::string& entry : entries) body.append({'\x0A', static_cast<char>(entry.size())}).append(entry);
    return body;
}

/// A root key of its own, under which lists are signed as the service signs them.
class List_Service {
public:
    struct Signed {
        std::string signature;
        std::string certificate;
    };

    List_Service() {
        zvxcert::Public_Key_t public_key;
        zvxcert::Private_Key_t private_key;
        EXPECT_EQ(ed25519::create_keypair_seeded(public_key, private_key), zvxcert::OK);
        EXPECT_EQ(certificates::Certificate_Data::create_from_root_key(zvxcert::Private_Key(private_key),
                                                                       zvxcert::Public_Key(public_key), m_root),
                  zvxcert::OK);
    }

    certificates::Root_Key root_key() const { return certificates::Root_Key(m_root.get_public_key()); }

    /// A certificate for the host that holds from a day ago until a day from now.
    static zvxcert::Certificate website(const std::string& host) {
        constexpr std::time_t day = 86400;
        const std::time_t now = std::time(nullptr);
        return {.cert_type = zvxcert::Certificate_Type::WEBSITE,
                .valid_from = now - day,
                .valid_to = now + day,
                .name = host};
    }

    Signed sign(const std::string& body, const zvxcert::Certificate& certificate) const {
        using voxnative_crypto::Base64;
        certificates::Certificate_Data signer;
        EXPECT_EQ(m_root.create_from_this_and_new_cert(certificate, signer), zvxcert::OK);
        ed25519::Signature_t signature;
        ed25519::sign(signature, zentravox::bytes_of(body).data(), body.size(), signer.get_public_key().key,
                      signer.get_private_key().key);
        return {Base64::encode(signature), Base64::encode(signer.get_certificate_chain().serialized())};
    }

private:
    certificates::Certificate_Data m_root;
};

} // namespace com::zentravox3::zv_common
