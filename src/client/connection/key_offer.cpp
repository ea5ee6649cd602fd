/*
 * Checks a server's key offer before anything is derived from it. One reader object lives for one
 * command: it takes the parameters apart, then checks the time, the size of beta, the certificate
 * chain and at last the signature that belongs to the scheme. Each step leaves its results in the
 * reader or in the offer for the steps after it, so their order matters. The first failure ends
 * the reading, and the offer may then be half filled.
 */
#include "client/connection/key_offer.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "client/connection/notification_reading.hpp"
#include "common/encryption/certificates/certificate_chain.hpp"
#include "common/encryption/ecc_key.hpp"
#include "common/errors/error_parser.hpp"
#include "common/net/key_agreement_format.hpp"
#include "crypto_backend/base64.hpp"

namespace com::zentravox::client {
namespace {

namespace certificates = zentravox3::certificates;
namespace ed25519 = zentravox3::ed25519;
using namespace key_agreement;

// The login sends the same value as "ot" with its own public key.
constexpr unsigned known_key_type = 1;

constexpr std::string_view unreadable_key = "failed to read server encrytion data";
constexpr std::string_view wrong_proof = "verify encryption failed";

/// Empty for a text that is no Base64, which no check below lets pass.
Bytes base64_decode_string(std::string_view text) {
    return zentravox3::voxnative_crypto::Base64::try_decode(text).value_or(Bytes());
}

/// The checks of one command, in their order.
class Offer_Reader {
public:
    Offer_Reader(Key_Scheme scheme, const Log_Channel& log, Key_Offer& offer)
        : m_x25519(scheme == Key_Scheme::x25519), m_log(log), m_offer(offer) {}

    // The time is checked before the signature that covers it, and the chain is read before the
    // signed epsilon, which needs the chain's key.
    Error read(const ParameterParser& command, std::uint64_t now) {
        if (auto error = read_texts(command)) return error;
        if (auto error = check_time(command, now)) return error;
        if (auto error = check_beta()) return error;
        if (auto error = find_ephemeral_key()) return error;
        return m_x25519 ? check_signed_epsilon() : check_signed_chain();
    }

private:
    // Logs the reason and returns the error for the caller to pass on; it does not touch the
    // connection itself.
    Error refuse(std::string_view reason, Error error = Error::failed_connection_initialization) const {
        m_log.warning(reason, " - abort connection");
        return error;
    }

    // Text that is no Base64 is not reported here. It leaves the chain or beta empty, which the
    // checks for the chain and for beta's size then refuse.
    Error read_texts(const ParameterParser& command) {
        unsigned key_type = 0;
        if (auto error = command.get("ot", key_type)) return error;
        if (key_type != known_key_type) return refuse("received invalid virtual server public key type");

        std::string chain, beta;
        // The proof stays encoded because each scheme decodes it in its own way.
        if (auto error = read_parameters(command, "l", chain, "beta", beta, "omega", m_offer.omega, "proof", m_proof)) {
            return error;
        }
        m_chain = base64_decode_string(chain);
        m_offer.beta = base64_decode_string(beta);
        return m_x25519 ? command.get("epsilon", m_epsilon) : Error::ok;
    }

    // A missing time is passed on as a missing parameter, while an unreadable one counts as a
    // clock that is out of step.
    Error check_time(const ParameterParser& command, std::uint64_t now) {
        constexpr Error out_of_step = Error::the_time_difference_between_server_and_client_is_too_large;
        const Error error = command.get("time", m_time);
        if (error == Error::parameter_not_found) return error;
        if (error) return refuse("invalid server time", out_of_step);
        // Both times are unsigned, so the smaller is taken from the larger: server 1000 and client
        // 1030 give 30, where 1000 - 1030 would wrap to a huge number. A difference of exactly the
        // limit still passes.
        if (std::max(m_time, now) - std::min(m_time, now) > largest_time_difference) {
            return refuse("client server time difference too large", out_of_step);
        }
        return Error::ok;
    }

    Error check_beta() const {
        const std::size_t size = m_x25519 ? x25519_beta_size : ed25519_beta_size;
        return m_offer.beta.size() == size ? Error::ok : refuse("iv data invalid");
    }

    // Walks the chain from the root key and keeps the key of its last certificate. Under X25519
    // this is the key that must have signed epsilon.
    Error find_ephemeral_key() {
        constexpr std::string_view unreadable_chain = "failed to read the server's certificate chain";
        if (m_chain.empty()) return refuse(unreadable_chain);
        const auto& root = certificates::get_zentravox_root_key();
        auto code = certificates::ErrorCode::OK;
        const certificates::Certificate_Chain chain(root, m_chain.data(), static_cast<unsigned>(m_chain.size()), code);
        if (code != certificates::ErrorCode::OK) {
            return refuse(unreadable_chain,
                          Error_Parser::certificate_error_code_to_public_error(static_cast<int>(code)));
        }
        std::vector<certificates::Public_Key> keys;
        if (chain.get_public_keys(root, keys) != certificates::ErrorCode::OK || keys.empty()) {
            return refuse("the server's certificate chain yields no key");
        }
        m_offer.ephemeral_key = keys.back();
        return Error::ok;
    }

    // The identity's key signs the chain's decoded bytes, not the Base64 text in which they came.
    Error check_signed_chain() const {
        const Ecc_Key identity = Ecc_Key::from_text(m_offer.omega);
        if (!identity) return refuse(unreadable_key);
        return identity.verify(m_chain, base64_decode_string(m_proof)) ? Error::ok : refuse(wrong_proof);
    }

    // The signature covers epsilon together with the server's time, so an old signed key cannot be
    // passed off with a new time.
    Error check_signed_epsilon() {
        const auto epsilon = decode_exactly<voxnative_crypto::c25519::Bytes>(m_epsilon);
        if (!epsilon) return refuse(unreadable_key);
        // Stored before the signature is checked, so it counts only if the whole reading succeeds.
        m_offer.epsilon = *epsilon;
        const auto signature = decode_exactly<ed25519::Signature_t>(m_proof);
        if (!signature) return refuse(wrong_proof);
        const Bytes message = dated_key(*epsilon, m_time);
        const auto verdict = ed25519::verify(*signature, message.data(), message.size(), m_offer.ephemeral_key.key);
        return verdict == ed25519::ErrorCode::OK ? Error::ok : refuse(wrong_proof);
    }

    const bool m_x25519;
    const Log_Channel& m_log;
    Key_Offer& m_offer;

    // Decoded once, then used both to find the key and, under Ed25519, to check the proof.
    Bytes m_chain;
    std::string m_proof;
    std::string m_epsilon;
    std::uint64_t m_time = 0;
};

} // namespace

Error read_key_offer(const ParameterParser& command, Key_Scheme scheme, std::uint64_t now, const Log_Channel& log,
                     Key_Offer& offer) {
    return Offer_Reader(scheme, log, offer).read(command, now);
}

} // namespace com::zentravox::client
