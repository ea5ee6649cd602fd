/*
 * Carries the library-wide entry points of the C interface. Calls that can work without a running
 * library go through `standalone` or straight to a process-wide helper, while the last two reach
 * the manager through `with_manager`. A frame takes the conditions on the host's arguments ahead
 * of a lambda that does the work, so the lambda may use those pointers and numbers as already
 * checked.
 */
#include <string>
#include <utility>

#include "common/encryption/crypt.hpp"
#include "server/api/frame.hpp"
#include "server/api/host_memory.hpp"

using namespace com::zentravox;
using namespace com::zentravox::server;
using namespace com::zentravox::server::api;

// An existing instance or a call from inside a host callback is refused before the arguments are
// looked at. A null folder becomes "logs".
unsigned zvxserver_initServerLib(const ServerLibFunctions* functions, int logTypes, const char* logFolder) {
    if (ServerLibPrivate::instance() || is_in_host_call()) return ERROR_undefined_error;
    return standalone(required(functions), [&] {
        return ServerLibPrivate::start(*functions, logTypes, std::string(text_or(logFolder, "logs")));
    });
}

unsigned zvxserver_destroyServerLib() {
    // A callback runs on top of library code, so stopping from there would destroy objects that
    // its caller still uses.
    if (is_in_host_call()) return ERROR_undefined_error;
    return standalone({}, [] {
        ServerLibPrivate::stop();
        return Error::ok;
    });
}

unsigned zvxserver_getServerLibVersion(char** result) {
    return standalone(required(result), [&] { return hand_out(Crypt::getFullVersionString(), result); });
}

unsigned zvxserver_getServerLibVersionNumber(uint64_t* result) {
    return standalone(required(result), [&] { return answer(Crypt::getVersionNumber(), result); });
}

// A level set before the start does not last, because `Log_Sinks::open` sets the verbosity again.
unsigned zvxserver_setLogVerbosity(int level) {
    LogBase::setLogVerbosity(level);
    return ERROR_ok;
}

unsigned zvxserver_getGlobalErrorMessage(unsigned errorCode, char** result) {
    return standalone(required(result), [&] { return hand_out(CustomErrors::getGlobalErrorMsg(errorCode), result); });
}

// An address that is not in the object table goes to `std::free`, for which null is a no-op.
unsigned zvxserver_freeMemory(void* pointer) {
    free_for_host(pointer);
    return ERROR_ok;
}

unsigned zvxserver_disableClientCommand(int commandGroup) {
    return with_manager({}, [&](VirtualServerManager& manager) { return manager.disableClientCommand(commandGroup); });
}

unsigned zvxserver_enableFileManager(const char* fileBase, const char** addresses, int port, uint64_t receiveLimit,
                                     uint64_t sendLimit) {
    // Ports such as -1 or 70000 fail this condition, so the cast below loses nothing.
    return with_manager(required(std::in_range<std::uint16_t>(port)), [&](VirtualServerManager& manager) {
        const auto listed = list_from_host(addresses);
        return manager.enableFileManager({.base = std::string(text_or(fileBase, "files")),
                                          .addresses = {listed.begin(), listed.end()},
                                          .port = static_cast<std::uint16_t>(port),
                                          .receive_limit = receiveLimit,
                                          .send_limit = sendLimit});
    });
}
