// A handler on real sockets that a script steers, a line at a time, and whose callbacks it reads.
//
//     connect PORT    stop    ciphers LIST    check_identity ANSWER    server_id

#include <atomic>
#include <iostream>
#include <mutex>
#include <string>

#include <zentravox/properties.h>

#include "strings/concat.hpp"
#include "support/connection/client_runtime.hpp"
#include "support/connection/recording_host.hpp"

using namespace com::zentravox;

namespace {

// Atomic because the callback that reads it may run on another thread while main stores the next
// answer.
std::atomic<int> identity_answer = 0;

void print(const std::string& line) {
    // One mutex for every caller keeps a callback's line and one from main from mixing. The endl
    // flushes, so whoever reads the pipe gets each line at once.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::cout << line << std::endl;
}

void check_identity(std::uint64_t, const char* identifier, int* cancel) {
    print(concat("CheckServerUniqueIdentifier '", identifier, "'"));
    *cancel = identity_answer;
}

} // namespace

int main() {
    // Reading from a tied cin flushes cout outside the mutex in print, so the tie is cut.
    std::cin.tie(nullptr);
    test::Client_Runtime runtime(test::recording_host(print));
    Error error;
    client::ServerConnectionHandler handler(1, runtime.services(), 0, error);

    // The first order that fails ends the loop, as does the end of the input. Only server_id reads
    // no argument besides stop; it uses the variable for its result.
    for (std::string order, argument; !error && std::cin >> order;) {
        if (order == "stop") {
            error = handler.stopConnection("bye");
        } else if (order == "server_id") {
            error = handler.getServerVariableAsUTF8String(VIRTUALSERVER_UNIQUE_IDENTIFIER, argument);
            print(argument);
        } else if (std::cin >> argument; order == "connect") {
            error = handler.startConnection(test::login_at("127.0.0.1", std::stoi(argument)));
        } else if (order == "ciphers") {
            error = handler.setClientSelfVariableAsUTF8String(CLIENT_ENCRYPTION_CIPHERS, argument);
        } else {
            // The answer is stored before the callback is installed, so even the first check reads
            // it.
            identity_answer = std::stoi(argument);
            runtime.host.onCheckServerUniqueIdentifierEvent = check_identity;
        }
    }
    if (error) print(concat("failed: ", error));
    return error ? 1 : 0;
}
