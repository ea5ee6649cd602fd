// Any bytes as a command, as a value in one, and as a name that a peer has chosen.

#include <cstdint>
#include <cstdlib>

#include "common/commands/parameter_builder.hpp"
#include "common/commands/parameter_parser.hpp"
#include "common/text/string_helper.hpp"
#include "strings/utf8.hpp"

namespace com::zentravox {
namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

void read_in_every_way(const ParameterParser& set) {
    std::size_t hint = 0;
    for (std::size_t index = 0; index < set.getParamCount(); ++index) {
        const StringRef name = set.getParamIdentRef(index);
        // The search starts from the hint of the round before and must end on this index, even if
        // an earlier parameter has the same name.
        require(set.existsParam(name, hint) && hint == index);
        // Each getter may move the shared hint, so it goes back to this index first.
        const auto again = [&]() -> std::size_t& { return hint = index; };
        set.getParam(index);
        set.getParamValueInt(name, again());
        set.getParamValueUInt64(name, again());
        set.getParamValueDouble(name, again());
        set.getParamValueBool(name, again());
        require(set.getParamValue(name, again()) == set.getParamValue(index));
    }
}

void as_command(StringRef text) {
    const ParameterParser command(text);
    std::size_t count = 0;
    // The sets must divide the command without a rest: sets of 2 and 3 parameters need a command
    // of 5, and a command of none yields no set.
    for (const ParameterParser& set : MultiParameterParser(command)) {
        require(set.getParamCount() > 0);
        read_in_every_way(set);
        count += set.getParamCount();
    }
    require(count == command.getParamCount());
}

void as_value(StringRef text) {
    const ParameterParser command(ParameterBuilder("cmd").add("value", text).getResult());
    // The word cmd is itself the first parameter, so separators inside the text must not make a
    // third.
    require(command.getParamCount() == 2 && command.getParamValue("value") == text);
    // Ends only if each call takes something off the path.
    for (std::string path(text); !path.empty();) ParameterStrings::getPathElement(path);
}

void as_name(std::string name) {
    // The checks below bind only names that the filter lets through.
    if (StringHelper::filterOutEvilCharacters(name, true, true, false)) return;
    require(!StringHelper::unicodeEnabledStripWhiteSpaceLeftAndRight(name));
    // The cut after 30 characters must not split one of several bytes.
    require(strings::Utf8::is_valid_utf8_string(StringHelper::getFirstNCharacters(name, 30)));
}

} // namespace
} // namespace com::zentravox

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    com::zentravox::as_command(text);
    com::zentravox::as_value(text);
    com::zentravox::as_name(std::string(text));
    return 0;
}
