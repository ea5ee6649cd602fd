// Issues the keys of a deployment. keys/README.md describes them.
#include <exception>
#include <iostream>
#include <span>
#include <string_view>
#include <vector>

#include "base/scope_exit.hpp"
#include "common/encryption/ed25519/ed25519.hpp"
#include "key_set.hpp"

namespace {

using namespace com::zentravox;

constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

constexpr std::string_view usage = R"(Usage:
  zvx_keygen create FOLDER
      Writes a new key set. Build both libraries with -DZVX_KEYS_DIR=FOLDER.
  zvx_keygen sign-version FOLDER PLATFORM VERSION
      Prints the signature that a client of that platform and version logs in with.
  zvx_keygen web-settings FOLDER PLATFORM VERSION
      Prints what a web page must know, that signature included, as JSON.
)";

int run(std::span<const std::string_view> arguments) {
    if (arguments.size() == 2 && arguments[0] == "create") {
        keygen::write_key_files(arguments[1], keygen::make_key_set());
        std::cout << "Wrote a new key set to " << arguments[1] << ". Keep it secret, and keep a copy.\n";
        return 0;
    }
    if (arguments.size() == 4 && (arguments[0] == "sign-version" || arguments[0] == "web-settings")) {
        const auto describe = arguments[0] == "sign-version" ? keygen::sign_version : keygen::web_settings;
        std::cout << describe(arguments[1], arguments[2], arguments[3]) << std::endl;
        return std::cout ? 0 : exit_failure;
    }
    std::cerr << usage;
    return exit_usage;
}

} // namespace

int main(int argc, char** argv) {
    try {
        com::zentravox3::ed25519::initialize({});
        const Scope_Exit finalize([] { com::zentravox3::ed25519::finalize(); });
        return run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "zvx_keygen: " << error.what() << '\n';
        return exit_failure;
    }
}
