#include "server/extras/stack_trace.hpp"

#include <cxxabi.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>

#include "base/c_handle.hpp"
#include "common/text/string_helper.hpp"
#include "log/log_base.hpp"

namespace com::zentravox {
namespace {

constexpr int most_frames = 15;
constexpr std::string_view unknown = "<unknown>";

std::string demangle(const std::string& symbol) {
    constexpr int not_a_mangled_name = -2;
    int status = 0;
    const C_Handle<char, std::free> name(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status));
    if (name) return name.get();
    return status == not_a_mangled_name ? symbol + "(...)" : std::string(unknown);
}

} // namespace

std::string describe_stack_frame(int index, std::string_view line) {
    std::string_view address = unknown;
    std::string_view module = unknown;
    std::string function(unknown);

    const auto bracket = line.find('[');
    if (const auto end = line.find(']', bracket); end != line.npos) {
        address = line.substr(bracket + 1, end - bracket - 1);
        module = line.substr(0, bracket);
    }
    const auto parenthesis = line.find('(');
    if (const auto end = line.find("+0x", parenthesis); end != line.npos) {
        function = demangle(std::string(line.substr(parenthesis + 1, end - parenthesis - 1)));
        module = line.substr(0, parenthesis);
    }
    return concat(StringHelper::padleft(concat('#', index), ' ', 4), address, " in ", function, " from ", module);
}

void Log::logTrace() {
    std::array<void*, most_frames> addresses{};
    const int count = backtrace(addresses.data(), most_frames);
    const C_Handle<char*, std::free> symbols(backtrace_symbols(addresses.data(), count));

    logging("Printing Trace:", LogLevel_DEVEL);
    for (int i = 0; i < count; ++i) {
        const std::string line = describe_stack_frame(i, symbols ? symbols.get()[i] : "");
        m_logInstance.doLog(line, LogLevel_DEVEL, {}, 0, {}, line);
    }
}

} // namespace com::zentravox
