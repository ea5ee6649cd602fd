#include "client/api/client_lib_private.hpp"

#include <atomic>
#include <utility>

#include <zentravox/integration.hpp>

#include "audio/backend/sound_device_manager_base.hpp"
#include "audio/device/audio.hpp"
#include "audio/playback/engine/playback_callbacks.hpp"
#include "client/api/log_sinks.hpp"
#include "client/api/loggers.hpp"
#include "client/api/revoke_lists.hpp"
#include "client/connection/integration_source.hpp"
#include "client/filetransfer/file_manager.hpp"
#include "client/net/udp_client.hpp"
#include "common/encryption/crypt.hpp"
#include "common/encryption/ed25519/ed25519.hpp"
#include "common/encryption/tomcrypt_setup.hpp"
#include "common/process/multi_purpose_singleton.hpp"
#include "common/process/system_info.hpp"
#include "common/threads/async_callbacks.hpp"
#include "common/threads/io_thread.hpp"
#include "common/threads/thread_helper.hpp"
#include "common/time/periodic_timer.hpp"

namespace com::zentravox::client {
namespace {

constexpr std::size_t socket_threads = 2;

// A bare pointer: a host that exits without stopping the library must not have it stopped by a static destructor,
// which would call back into a host that is half gone.
constinit std::atomic<ClientLibPrivate*> running = nullptr;

constinit std::atomic<unsigned> calls_in_progress = 0;
constinit thread_local unsigned calls_of_this_thread = 0;

/// On a thread of the library, or on a sound backend's own while it calls the library.
bool in_library_work() {
    return ThreadHelper::is_library_thread() || audio::Sound_Device_Manager_Base::is_backend_calling_on_this_thread();
}

void wait_for_calls() {
    while (const unsigned calls = calls_in_progress) calls_in_progress.wait(calls);
}

GlobcalAsyncCallbacks& callback_thread() {
    return GlobcalAsyncCallbacks::_globcalAsyncCallbacks;
}

void register_algorithms() {
    const Tomcrypt_Indices& indices = try_initialize_tomcrypt();
    if (indices.rijndael < 0) library_logger.critical("Received Error (13)");
    if (indices.sha1 < 0) library_logger.critical("Received Error (14)");
    if (indices.sha256 < 0) library_logger.critical("Received Error (15)");
    if (indices.sha512 < 0) library_logger.critical("Received Error (17)");
    if (indices.yarrow < 0) library_logger.critical("Received Error (16)");
}

/// Sets up what the lower rooms keep once for the process, and takes it down again.
class Process_Services {
public:
    Process_Services() {
        library_logger.info("Zentravox Client ", Crypt::getFullHumanReadableVersionNumber());
        library_logger.info(SystemInfo::getSystemInfo());
        register_algorithms();
        MultiPurposeSingleton::getInstance(Role::client);
        zentravox3::ed25519::initialize(m_cryptlib);
    }

    ~Process_Services() {
        TimerThread::terminate();
        MultiPurposeSingleton::destroyInstance();
        zentravox3::ed25519::finalize();
    }

    const zentravox3::voxnative_crypto::Cryptlib& cryptlib() const { return m_cryptlib; }

private:
    const zentravox3::voxnative_crypto::Cryptlib m_cryptlib;
};

/// Passes the handlers' questions to whatever the host has registered by then.
class Host_Integrations final : public Integration_Source {
public:
    void get_serialized_user_integration_types(Types_Reply reply) override {
        interfaces::Hideous_Factory::get_instance()->get_serialized_user_integration_types(std::move(reply));
    }

    bool trigger_request_user_subscription_info(const std::string& request, Subscription_Reply reply) override {
        return interfaces::Hideous_Factory::get_instance()->trigger_request_user_subscription_info(request,
                                                                                                   std::move(reply));
    }
};

std::unique_ptr<audio::I_Audio> create_audio(const ClientUIFunctions& host, const std::string& resources_folder) {
    return audio::create_audio(resources_folder, host.onSoundDeviceListChangedEvent,
                               host.onEditRawCapturedVoiceDataEvent, host.onEditCapturedVoiceDataEvent,
                               {host.onEditPlaybackVoiceDataEvent, host.onEditPostProcessVoiceDataEvent,
                                host.onEditMixedPlaybackVoiceDataEvent, host.onCustom3dRolloffCalculationClientEvent,
                                host.onCustom3dRolloffCalculationWaveEvent});
}

clientlib::FileManager::Status_Callback report_transfers_to(const ClientUIFunctions& host) {
    return [callback = host.onFileTransferStatusEvent](std::uint16_t transfer, Error status, auto... details) {
        callback_thread().post_call(callback, transfer, status.code(), details...);
    };
}

} // namespace

/// What the handlers work with, in the order of start-up. Each part outlasts those below it.
struct ClientLibPrivate::Parts {
    explicit Parts(const Settings& settings)
        : host(settings.host),
          log_sinks(settings.log_sinks, settings.log_folder, host.onUserLoggingMessageEvent),
          audio(create_audio(host, settings.resources_folder)) {
        transport.run();
        io.start();
    }

    Connection_Services services() {
        return {.transport = transport,
                .host = host,
                .callback_thread = callback_thread(),
                .audio = *audio,
                .cryptlib = process.cryptlib(),
                .io_context = io.context(),
                .background_actions = background_actions,
                .file_manager = &file_manager,
                .integrations = &integrations};
    }

    const ClientUIFunctions host;
    Log_Sinks log_sinks; ///< Sinks may come and go only while no other thread logs.
    Process_Services process;
    Host_Integrations integrations;
    zentravox3::zv_common::Background_Action_Observer background_actions;
    Io_Thread io{"zvx client io"};
    Revoke_Lists revoke_lists{io.context(), background_actions};
    UDPClient transport{socket_threads, host.onIncomingPacketEvent, host.onOutgoingPacketEvent};
    const std::unique_ptr<audio::I_Audio> audio;
    clientlib::FileManager file_manager{report_transfers_to(host)};
};

ClientLibPrivate::Call::Call() {
    ++calls_of_this_thread;
    // Counted first: either stop() sees this call, or this call sees no library.
    ++calls_in_progress;
    m_library = running;
}

bool ClientLibPrivate::Call::is_nested() {
    return calls_of_this_thread > 1 || in_library_work();
}

ClientLibPrivate::Call::~Call() {
    --calls_of_this_thread;
    if (--calls_in_progress == 0 && !running) calls_in_progress.notify_all();
}

void ClientLibPrivate::start(const Settings& settings) {
    running = new ClientLibPrivate(settings);
}

Error ClientLibPrivate::stop() {
    ClientLibPrivate* const library = running;
    if (!library) return Error::ok;
    if (calls_of_this_thread > 0 || in_library_work()) return Error::undefined_error;

    // These end first, because their callbacks may call the library and must then find it whole.
    callback_thread().stop();
    library->m_parts->file_manager.stop();
    library->m_handlers.clear();
    library->m_parts->revoke_lists.finalize();
    library->m_parts->io.interrupt();

    // The sound backends still run, and the host may be listing the devices from one of their threads.
    running = nullptr;
    wait_for_calls();
    delete library;
    return Error::ok;
}

bool ClientLibPrivate::is_running() {
    return running != nullptr;
}

std::string ClientLibPrivate::getClientLibVersion() {
    return Crypt::getFullVersionString();
}

ClientLibPrivate::ClientLibPrivate(const Settings& settings)
    : m_parts(std::make_unique<Parts>(settings)), m_handlers(m_parts->services()) {
    callback_thread().start();
    m_parts->file_manager.ask_servers_through([this](std::uint64_t handler_id, const Size_Question& question) {
        if (const auto handler = getServerConnectionHandler(handler_id)) handler->ask_stored_size(question);
    });
}

ClientLibPrivate::~ClientLibPrivate() = default;

audio::I_Audio& ClientLibPrivate::audio() {
    return *m_parts->audio;
}

clientlib::FileManager& ClientLibPrivate::file_manager() {
    return m_parts->file_manager;
}

Revoke_Lists& ClientLibPrivate::revoke_lists() {
    return m_parts->revoke_lists;
}

zentravox3::zv_common::Background_Action_Observer& ClientLibPrivate::background_actions() {
    return m_parts->background_actions;
}

} // namespace com::zentravox::client
