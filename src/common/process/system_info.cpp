#include "common/process/system_info.hpp"

#include <sys/utsname.h>

#include <climits>

#include "strings/concat.hpp"

namespace com::zentravox {
namespace {

std::string describe_system() {
    utsname system{};
    if (uname(&system) == -1) return "Error getting system information";
    return concat(system.sysname, ' ', system.release, ' ', system.version, ' ', system.machine);
}

} // namespace

std::string SystemInfo::getSystemInfo() {
    return concat("SystemInformation: ", describe_system(), " Binary: ", sizeof(void*) * CHAR_BIT, "bit");
}

} // namespace com::zentravox
