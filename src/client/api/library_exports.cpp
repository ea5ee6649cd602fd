/*
 * Starts and stops the library, and offers the exports that concern it as a whole, such as its
 * version, its log, its cached data and its set of connection handlers. Exports that need no
 * running library use standalone or call straight through; the others enter with_library, which
 * reports an error if the library does not run. Start and stop share a flag in change_state, so
 * that one of them runs at a time. Connection handlers are created here and known to the host by
 * their IDs.
 */
#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "client/api/frame.hpp"
#include "client/api/revoke_lists.hpp"
#include "common/encryption/crypt.hpp"
#include "log/log_base.hpp"

using namespace com::zentravox;
using namespace com::zentravox::client;
using namespace com::zentravox::client::api;

namespace {

/// The frame of the start and the stop. Both log, and the host's callback must not begin one inside the other.
unsigned change_state(Arguments arguments, auto body) noexcept {
    static constinit std::atomic_flag changing;
    // A second start or stop, from another thread or from a callback within the first, is turned
    // away at once. Waiting inside such a callback would never end.
    if (changing.test_and_set()) return ERROR_undefined_error;
    const unsigned result = standalone(arguments, body);
    // Reached after a failure too, since standalone lets no exception out. If the flag stayed set,
    // no later start or stop could run.
    changing.clear();
    return result;
}

} // namespace

unsigned zvxclient_initClientLib(const ClientUIFunctions* functions, const ClientUIFunctionsRare*, int logTypes,
                                 const char* logFolder, const char* resourcesFolder) {
    // A repeated start succeeds without reading its arguments, so other callbacks or folders take
    // effect only after a stop.
    if (ClientLibPrivate::is_running()) return ERROR_ok;
    return change_state(required(functions), [&] {
        ClientLibPrivate::start({.host = *functions,
                                 .log_sinks = logTypes,
                                 .log_folder = std::string(text_or(logFolder, "logs")),
                                 .resources_folder = std::string(text_or(resourcesFolder))});
        return Error::ok;
    });
}

unsigned zvxclient_destroyClientLib() {
    return change_state({}, ClientLibPrivate::stop);
}

unsigned zvxclient_getClientLibVersion(char** result) {
    return standalone(required(result), [&] { return hand_out(ClientLibPrivate::getClientLibVersion(), result); });
}

unsigned zvxclient_getClientLibVersionNumber(uint64_t* result) {
    return standalone(required(result), [&] { return answer(Crypt::getVersionNumber(), result); });
}

unsigned zvxclient_freeMemory(void* pointer) {
    // Does nothing on null. No frame is entered, so the host can release memory after the library
    // has stopped.
    std::free(pointer);
    return ERROR_ok;
}

unsigned zvxclient_logMessage(const char* message, int level, const char* channel, uint64_t logID) {
    // Takes plain conditions besides pointers: a level outside LogLevel_CRITICAL to LogLevel_DEVEL
    // is refused, so the cast below gets a value in range.
    return standalone(required(message, channel, level >= LogLevel_CRITICAL, level <= LogLevel_DEVEL), [&] {
        Log::logging(message, static_cast<LogLevel>(level), channel, logID);
        return Error::ok;
    });
}

unsigned zvxclient_setLogVerbosity(int level) {
    LogBase::setLogVerbosity(level);
    return ERROR_ok;
}

unsigned zvxclient_getErrorMessage(unsigned errorCode, char** result) {
    return standalone(required(result), [&] { return hand_out(CustomErrors::getGlobalErrorMsg(errorCode), result); });
}

unsigned zvxclient_importCachedData(const char* data, int size) {
    return with_library({}, [&](ClientLibPrivate& library) {
        // Null data, or a size of 0 or less, counts as empty and is still passed to the import.
        // The size is tested before the cast, which would turn -1 into the largest size_t.
        const auto bytes = data && size > 0 ? std::string_view(data, static_cast<std::size_t>(size)) : "";
        return library.revoke_lists().import_client_lib_cache(bytes) ? Error::ok : Error::invalid_parameter;
    });
}

unsigned zvxclient_exportCachedData(char** data, int* size) {
    return with_library(required(data, size), [&](ClientLibPrivate& library) {
        const std::string bytes = library.revoke_lists().export_client_lib_cache();
        hand_out(bytes, data);
        return answer(bytes.size(), size);
    });
}

unsigned zvxclient_setBackgroundActionState(int running) {
    return with_library({}, [&](ClientLibPrivate& library) {
        library.background_actions().set_running(running != 0);
        return Error::ok;
    });
}

unsigned zvxclient_spawnNewServerConnectionHandler(int port, uint64_t* result) {
    // The port must fit into 16 bits: 0 and 65535 pass, while -1 and 70000 are refused before
    // spawn spends an ID.
    return with_library(required(result, std::in_range<std::uint16_t>(port)),
                        [&](ClientLibPrivate& library) { return library.handlers().spawn(port, *result); });
}

unsigned zvxclient_destroyServerConnectionHandler(uint64_t handlerID) {
    // Does not use with_handler, whose frame would hold a share of the handler throughout its own
    // removal. An unknown ID is reported by remove itself.
    return with_library(handlerID, {}, [&](ClientLibPrivate& library) { return library.handlers().remove(handlerID); });
}

unsigned zvxclient_getServerConnectionHandlerList(uint64_t** result) {
    return with_library(required(result),
                        [&](ClientLibPrivate& library) { return hand_out(library.handlers().ids(), result); });
}

unsigned zvxclient_requestSlotsFromProvisioningServer() {
    return ERROR_not_implemented;
}

unsigned zvxclient_cancelRequestSlotsFromProvisioningServer() {
    return ERROR_not_implemented;
}

unsigned zvxclient_startConnectionWithProvisioningKey() {
    return ERROR_not_implemented;
}

unsigned zvxclient_setArtificialOutgoingPacketLossPercent(float) {
    return with_library({}, [](ClientLibPrivate&) { return Error::ok; });
}

unsigned zvxclient_setArtificialIncomingPacketLossPercent(float) {
    return with_library({}, [](ClientLibPrivate&) { return Error::ok; });
}
