#include "common/process/multi_purpose_singleton.hpp"

#include <iostream>
#include <stdexcept>

#include "common/commands/parameter_parser.hpp"
#include "common/encryption/tomcrypt_setup.hpp"
#include "common/net/connection.hpp"
#include "common/properties/property_tables.hpp"
#include "strings/concat.hpp"

namespace com::zentravox {

std::unique_ptr<MultiPurposeSingleton> MultiPurposeSingleton::m_pInstance;

MultiPurposeSingleton::MultiPurposeSingleton(Role role)
    : m_statistics(std::make_unique<Connection>(role)),
      m_CommandLineVariables(registeredCommandLineVariables(role)),
      m_ServerInstanceVariables(registeredServerInstanceVariables()) {
    initialize_tomcrypt();
}

MultiPurposeSingleton::~MultiPurposeSingleton() = default;

MultiPurposeSingleton& MultiPurposeSingleton::getInstance(Role role) {
    if (!m_pInstance) m_pInstance.reset(new MultiPurposeSingleton(role));
    return *m_pInstance;
}

void MultiPurposeSingleton::destroyInstance() {
    m_pInstance.reset();
}

std::vector<std::string> MultiPurposeSingleton::setCommandLineParametersFromString(const char* text) {
    const ParameterParser parameters(text ? text : "");
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < parameters.getParamCount(); ++i) {
        const StringRef name = parameters.getParamIdentRef(i);
        const std::size_t index = command_line().prototype().getVariableIndex(name);
        if (index == VariablesPrototype::npos) {
            warnings.push_back(concat("Unknown command line parameter '", name, "', ignoring"));
            std::cerr << warnings.back() << '\n';
        } else if (command_line().setVariableAsString(index, parameters.getParamValue(i))) {
            const std::string failure = concat("Error parsing command line parameter '", name, "'. Aborting program");
            std::cerr << failure << '\n';
            throw std::invalid_argument(failure);
        }
    }
    return warnings;
}

std::vector<std::string> MultiPurposeSingleton::setCommandLineParameters(int argc, const char* const* argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) text += concat(' ', argv[i]);
    return setCommandLineParametersFromString(text.c_str());
}

std::string MultiPurposeSingleton::getCommandLineVariableAsString(std::size_t index) {
    return command_line().getVariableAsString(index);
}

int MultiPurposeSingleton::getCommandLineVariableAsInt(std::size_t index) {
    return command_line().getVariableAsInt(index);
}

unsigned MultiPurposeSingleton::getCommandLineVariableAsUInt(std::size_t index) {
    return command_line().getVariableAsUInt(index);
}

bool MultiPurposeSingleton::getCommandLineVariableAsBool(std::size_t index) {
    return command_line().getVariableAsBool(index);
}

bool MultiPurposeSingleton::isCommandLineVariableSet(std::size_t index) {
    return command_line().isVariableSet(index);
}

void MultiPurposeSingleton::setCommandLineVariableAsInt(std::size_t index, int value) {
    command_line().setVariableAsInt(index, value);
}

} // namespace com::zentravox
