#include "common/encryption/key_manager.hpp"

#include "common/encryption/critical.hpp"
#include "common/encryption/crypt.hpp"
#include "common/encryption/prng_state.hpp"

namespace com::zentravox {
namespace {

constexpr const char* log_channel = "KeyManager";

constexpr Seeding_Failures seeding_failures{
    .channel = log_channel,
    .prefix = "init_prng",
    .start = "yarrow_start failed",
    .read_entropy = "error getting bytes",
    .add_entropy = "yarrow add entropy failed",
    .ready = "yarrow isn't ready",
};

} // namespace

KeyManager::KeyManager(RandomNumber& generator) : m_key(generator.makeEccKey()) {
    critical_unless(generatePublicKeyString(), log_channel, "Received Error (4)");
    critical_unless(generateKeyPairString(), log_channel, "Received Error (5)");
}

KeyManager::KeyManager(std::string_view key_pair, Error& error)
    : m_key(Ecc_Key::from_text(key_pair, Ecc_Key::max_key_pair_size)), m_key_pair(key_pair) {
    // A key on a larger curve imports, and then does not fit the export. That is the text's fault, not ours.
    if (!generatePublicKeyString()) m_key = {};
    error = m_key ? Error::ok : Error::invalid_parameter;
}

KeyManager::~KeyManager() = default;

bool KeyManager::generatePublicKeyString() {
    m_public_key = Crypt::encodeBase64(m_key.exported(Ecc_Key::Form::public_key, Ecc_Key::max_public_key_size));
    return !m_public_key.empty();
}

bool KeyManager::generateKeyPairString() {
    m_key_pair = Crypt::encodeBase64(m_key.exported(Ecc_Key::Form::key_pair, Ecc_Key::max_key_pair_size));
    return !m_key_pair.empty();
}

Error KeyManager::getSharedSecret(std::string_view other_public_key, std::uint8_t* out, unsigned long& length) const {
    const Ecc_Key other = Ecc_Key::from_text(other_public_key, Ecc_Key::max_public_key_size);
    return m_key.shared_secret(other, out, length) ? Error::ok : Error::invalid_parameter;
}

void KeyManager::init_prng() {
    if (!m_generator) m_generator = std::make_unique<Prng_state>(seeding_failures);
}

Bytes KeyManager::sign(const std::uint8_t* data, std::size_t length) {
    const std::lock_guard lock(m_signing_mutex);
    init_prng();
    return sign(data, length, *m_generator);
}

Bytes KeyManager::sign(const std::uint8_t* data, std::size_t length, RandomNumber& generator) const {
    return sign(data, length, generator.state());
}

Bytes KeyManager::sign(const std::uint8_t* data, std::size_t length, Prng_state& generator) const {
    Bytes signature;
    if (const int error = m_key.sign({data, length}, generator, signature)) {
        Log::logging("sign hash failed with error: " + std::to_string(error), LogLevel_WARNING, log_channel, 0);
    }
    return signature;
}

} // namespace com::zentravox
