// Any text as the configuration file that an operator names: every problem becomes an error text.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "common/properties/property_tables.hpp"
#include "server/extras/config/config_loader.hpp"
#include "strings/concat.hpp"

using namespace com::zentravox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int file = memfd_create("configuration", 0);
    if (ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

    Variables command_line{registeredCommandLineVariables(Role::server)};
    command_line.setVariableAsString(YAMLFILE, concat("/proc/self/fd/", file));
    std::vector<std::string> errors;
    static_cast<void>(server::make_config_loader(errors)(&command_line));
    return 0;
}
