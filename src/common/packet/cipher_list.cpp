/*
 * Turns a comma-separated text into ciphers in the order given, repeats included, and gives up on
 * the whole text at the first unknown name.
 */
#include "common/packet/cipher_list.hpp"

#include "common/text/string_helper.hpp"

namespace com::zentravox {
namespace {

std::optional<Protocol_Encryption_Cipher> parse_protocol_encryption_cipher(std::string_view name) {
    if (name == "AES-128") return Protocol_Encryption_Cipher::AES_128;
    if (name == "AES-256") return Protocol_Encryption_Cipher::AES_256;
    return std::nullopt;
}

} // namespace

std::optional<std::vector<Protocol_Encryption_Cipher>> parse_cipher_list(std::string_view text) {
    std::vector<Protocol_Encryption_Cipher> ciphers;
    for (const std::string& name : StringHelper::split(text, ',', " ")) {
        const auto cipher = parse_protocol_encryption_cipher(name);
        // One bad item spoils the list: "AES-256,AES-512" yields nothing, and not AES-256 alone.
        if (!cipher) return std::nullopt;
        ciphers.push_back(*cipher);
    }
    return ciphers.empty() ? std::nullopt : std::optional(ciphers);
}

} // namespace com::zentravox
