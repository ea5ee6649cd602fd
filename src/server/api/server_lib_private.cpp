/*
 * Builds, publishes and takes down the one running library. `start` opens the logs, brings up the
 * services in a fixed order and stores the object in `running` only once all of them stand. `stop`
 * first ends what can call the host, then withdraws the object and deletes it. The destructor also
 * serves a start that failed halfway, so it must cope with parts that were never made.
 */
#include "server/api/server_lib_private.hpp"

#include <atomic>
#include <clocale>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

#include <boost/system/system_error.hpp>

#include "common/encryption/crypt.hpp"
#include "common/encryption/ed25519/ed25519.hpp"
#include "common/encryption/tomcrypt_setup.hpp"
#include "common/process/multi_purpose_singleton.hpp"
#include "common/process/system_info.hpp"
#include "crypto_backend/aesni/cpu_aes.hpp"
#include "http/revocation/revocation_service.hpp"
#include "server/api/loggers.hpp"
#include "server/api/product_settings.hpp"
#include "server/api/revocation_updates.hpp"
#include "server/host/event_aggregator.hpp"
#include "server/host/host_call.hpp"
#include "server/host/host_events.hpp"
#include "server/keys/server_keys.hpp"
#include "server/webrtc/session/web_clients.hpp"

namespace com::zentravox::server {
namespace {

// A bare pointer: a host that exits without stopping the library must not have it stopped by a static destructor,
// which would call back into a host that is half gone.
constinit std::atomic<ServerLibPrivate*> running = nullptr;

void log_banner() {
    start_logger.info("Zentravox Server ", Crypt::getFullVersionString());
    start_logger.info(SystemInfo::getSystemInfo());
    // A null second argument only asks for the locale and leaves the host's setting alone.
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    // The `string_view` makes this a comparison of text and not of addresses.
    if (locale && locale == std::string_view("C")) {
        start_logger.warning(
            "The system locale is set to \"C\" this can cause unexpected behavior. We advice you to repair your "
            "locale!");
    }
}

// Adds the error code where the exception carries one: a `std::system_error` with generic code 13
// ends in " (generic:13)". Boost's exception is a type apart from the standard one, so each needs
// its own cast, and the generic lambda serves both kinds of code.
std::string describe_start_failure(const std::exception& failure) {
    const std::string text = concat("initializing server failed: ", failure.what());
    const auto with_code = [&](const auto& code) {
        return concat(text, " (", code.category().name(), ':', code.value(), ')');
    };

    if (const auto* system = dynamic_cast<const boost::system::system_error*>(&failure)) {
        // A missing certificate store gets advice in place of the bare code, since the user can
        // mend it.
        if (!zentravox3::zv_common::is_missing_certificate_store(system->code())) return with_code(system->code());
        return "Failed to load ca certificates! Please install ca certficates on your system, or specify the location "
               "using the SSL_CERT_DIR or SSL_CERT_FILE environment variable.";
    }
    const auto* system = dynamic_cast<const std::system_error*>(&failure);
    return system ? with_code(system->code()) : text;
}

} // namespace

ServerLibPrivate* ServerLibPrivate::instance() {
    return running;
}

Error ServerLibPrivate::start(const ServerLibFunctions& functions, int log_sinks, const std::string& log_folder) {
    // The constructor is private, so `std::make_unique` could not call it. Until the release
    // below, each early return destroys whatever has been built.
    std::unique_ptr<ServerLibPrivate> library(new ServerLibPrivate);
    if (auto error = library->m_log_sinks.open(log_sinks, log_folder, functions)) return error;
    try {
        library->start_services(functions);
    } catch (const std::exception& failure) {
        // Logged while `library` still owns the sinks; after the return they are closed.
        export_logger.error(describe_start_failure(failure));
        return Error::undefined_error;
    }
    running = library.release();
    return Error::ok;
}

void ServerLibPrivate::stop() {
    ServerLibPrivate* const library = running;
    // Makes a stop without a start, or a second one, harmless.
    if (!library) return;
    // Whatever can call the host ends first, because the host may call back and must then find a whole library.
    library->m_revocation.reset();
    library->m_manager->shut_down();
    // The exchange comes before the deletion, so `instance` already gives null while the
    // destructor runs.
    delete running.exchange(nullptr);
}

// Defined here, where `Revocation_Updates` is a complete type, as the `unique_ptr` to it requires;
// the destructor is here for the same reason.
ServerLibPrivate::ServerLibPrivate() = default;

// The explicit resets matter: members left to themselves would be destroyed after this body, when
// the timer thread and the start parameters are already gone.
ServerLibPrivate::~ServerLibPrivate() {
    m_revocation.reset();
    m_manager.reset();
    m_udp.reset();
    TimerThread::terminate();
    MultiPurposeSingleton::destroyInstance();
    // An empty `m_cryptlib` means that `start_crypto` never got as far as ed25519. The object
    // itself lives on until this body has ended.
    if (m_cryptlib) zentravox3::ed25519::finalize();
}

void ServerLibPrivate::start_services(const ServerLibFunctions& functions) {
    log_banner();
    start_crypto();
    MultiPurposeSingleton::getInstance(Role::server);
    // Has to precede the sockets, the manager and the revocation updates, which all read start
    // parameters.
    MultiPurposeSingleton::setCommandLineParametersFromString(product_settings::start_parameters);
    start_sockets(functions);
    start_manager(functions);
    m_revocation = std::make_unique<Revocation_Updates>(product_settings::revocation_url);
}

void ServerLibPrivate::start_crypto() {
    if (cpu_aes_supported()) start_logger.info("Using hardware aes");
    initialize_tomcrypt();
    zentravox3::ed25519::initialize(m_cryptlib.emplace());
}

void ServerLibPrivate::start_sockets(const ServerLibFunctions& functions) {
    m_udp.emplace(MultiPurposeSingleton::getCommandLineVariableAsUInt(THREADS_VOICE_UDP),
                  host_function<&ServerLibFunctions::onIncomingPacketEvent>(functions),
                  host_function<&ServerLibFunctions::onOutgoingPacketEvent>(functions), webrtc::make_server_factory());
    m_udp->run();
}

void ServerLibPrivate::start_manager(const ServerLibFunctions& functions) {
    ServerLibEventAggregator::Sinks sinks;
    sinks.push_back(std::make_unique<ServerLibFunctionsEventImpl>(functions));
    // The manager works on `*m_udp`, so the sockets must exist before it and outlive it.
    m_manager.emplace(*m_udp, std::make_unique<ServerLibEventAggregator>(std::move(sinks)),
                      std::make_unique<ServerLibFunctionsCallbackImpl>(functions), keys::server_certificate(),
                      MultiPurposeSingleton::getCommandLineVariableAsBool(WEBRTC_SERVER_ENABLED));
}

} // namespace com::zentravox::server
