#include "common/encryption/ed25519/provider.hpp"

#include <sodium.h>

#include <exception>
#include <mutex>
#include <utility>

#include "crypto_backend/random.hpp"
#include "crypto_backend/sha.hpp"

namespace com::zentravox3::ed25519 {
namespace {

using voxnative_crypto::Cryptlib;

// None of these has a destructor, so a host may shut the library down from its own static destructors.
std::mutex g_mutex;
const Cryptlib* g_cryptlib = nullptr;
unsigned g_initialization_count = 0;
Seed_Routine createSeedRoutine = create_seed;

Cryptlib current_cryptlib() {
    const std::lock_guard lock(g_mutex);
    return g_cryptlib != nullptr ? *g_cryptlib : Cryptlib();
}

Seed_Routine current_seed_routine() {
    const std::lock_guard lock(g_mutex);
    return createSeedRoutine;
}

} // namespace

void initialize(const Cryptlib& cryptlib, Seed_Routine seed_routine) {
    // It can only fail to set up libsodium's own generator, which this layer does not use.
    [[maybe_unused]] const int sodium_result = sodium_init();

    const std::lock_guard lock(g_mutex);
    delete std::exchange(g_cryptlib, new Cryptlib(cryptlib));
    ++g_initialization_count;
    createSeedRoutine = seed_routine;
}

void finalize() {
    const std::lock_guard lock(g_mutex);
    if (g_initialization_count == 0 || --g_initialization_count != 0) return;
    delete std::exchange(g_cryptlib, nullptr);
    createSeedRoutine = create_seed;
}

ErrorCode create_seed(Seed_t& seed) {
    try {
        voxnative_crypto::Random(current_cryptlib()).get_bytes(seed.data(), seed.size());
        return OK;
    } catch (const std::exception&) {
        return RNG_FAIL;
    }
}

ErrorCode internal::draw_seed(Seed_t& seed) {
    return current_seed_routine()(seed);
}

std::array<std::uint8_t, 64> internal::sha512(std::initializer_list<std::span<const std::uint8_t>> pieces) {
    voxnative_crypto::Sha<512> hash(current_cryptlib());
    for (const auto piece : pieces) hash.hash_data(piece);
    return hash.fin();
}

} // namespace com::zentravox3::ed25519
