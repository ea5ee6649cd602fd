#include "common/encryption/random_number.hpp"

#include <string>

#include "common/encryption/critical.hpp"
#include "common/encryption/prng_state.hpp"

namespace com::zentravox {
namespace {

constexpr const char* log_channel = "PktReader";

constexpr Seeding_Failures seeding_failures{
    .channel = log_channel,
    .start = "Received Error (1)",
    .import = "Received Error (7)",
    .read_entropy = "Received Error (2)",
    .add_entropy = "Received Error (3)",
    .ready = "Received Error (4)",
};

Byte_View importable(const std::uint8_t* state, std::size_t length) {
    return state != nullptr && length == sizeof(RandomNumber::Exported_State) ? Byte_View(state, length) : Byte_View();
}

} // namespace

RandomNumber::RandomNumber(const std::uint8_t* state, std::size_t length)
    : m_state(std::make_unique<Prng_state>(seeding_failures, importable(state, length))) {}

RandomNumber::~RandomNumber() = default;

void RandomNumber::getRandomData(std::uint8_t* buffer, std::size_t length) {
    ZVX_ASSERT(buffer != nullptr);
    const std::size_t read = yarrow_read(buffer, length, m_state.get());
    if (read == length) return;
    critical_unless(false, log_channel, "Received Error (5) " + std::to_string(read) + "/" + std::to_string(length));
}

void RandomNumber::getRandomData(Byte_Span buffer) {
    if (!buffer.empty()) getRandomData(buffer.data(), buffer.size());
}

RandomNumber::Exported_State RandomNumber::getExportedState() {
    Exported_State state;
    unsigned long len = state.size();
    if (yarrow_export(state.data(), &len, m_state.get()) != CRYPT_OK) len = 0;
    ZVX_ASSERT(len == static_cast<unsigned long>(yarrow_desc.export_size));
    return state;
}

Ecc_Key RandomNumber::makeEccKey() {
    Ecc_Key key = Ecc_Key::generate(*m_state);
    critical_unless(static_cast<bool>(key), log_channel, "Received Error (6)");
    return key;
}

RandomNumber& RandomNumberTSPWrapper::getRandomNumber() {
    thread_local RandomNumber generator;
    return generator;
}

} // namespace com::zentravox
