#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/role.hpp"
#include "common/properties/variables.hpp"

namespace com::zentravox {

class Connection;

/// What a library has once, and belongs to none of its connections or servers.
///
/// It is created and destroyed while no other thread uses it. The static accessors create it if need be.
class MultiPurposeSingleton {
public:
    /// @param role  Chooses the table of start parameters, when the call creates the instance.
    static MultiPurposeSingleton& getInstance(Role role = Role::server);
    static void destroyInstance();

    ~MultiPurposeSingleton();

    Connection& getGlobalPacketStatTrackingConnection() { return *m_statistics; }

    /// For users that must take turns.
    std::recursive_mutex& mutex() { return m_mutex; }

    /// Runs the loader on the start parameters, and keeps what it returns in place of the former configuration.
    void loadConfiguration(const std::function<std::any(Variables*)>& loader) {
        m_configuration = loader(&m_CommandLineVariables);
    }

    /// Reads start parameters in the syntax of a command, and returns a warning for each unknown one.
    /// Throws std::invalid_argument at a value that does not convert. Both also go to the standard error stream.
    static std::vector<std::string> setCommandLineParametersFromString(const char* text);
    static std::vector<std::string> setCommandLineParameters(int argc, const char* const* argv);

    /// @param index  A `Start_Parameter`.
    static std::string getCommandLineVariableAsString(std::size_t index);
    static int getCommandLineVariableAsInt(std::size_t index);
    static unsigned getCommandLineVariableAsUInt(std::size_t index);
    static bool getCommandLineVariableAsBool(std::size_t index);
    static bool isCommandLineVariableSet(std::size_t index);
    static void setCommandLineVariableAsInt(std::size_t index, int value);

private:
    explicit MultiPurposeSingleton(Role role);

    static Variables& command_line() { return getInstance().m_CommandLineVariables; }

    static std::unique_ptr<MultiPurposeSingleton> m_pInstance;

    std::recursive_mutex m_mutex;
    std::unique_ptr<Connection> m_statistics;
    Variables m_CommandLineVariables;
    Variables m_ServerInstanceVariables;
    std::any m_configuration;
};

} // namespace com::zentravox
