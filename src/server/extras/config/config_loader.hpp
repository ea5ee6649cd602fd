#pragma once

#include <functional>
#include <string>
#include <vector>

#include "server/extras/config/configuration.hpp"

namespace com::zentravox::server {

using Config_Loader = std::function<Configuration(Variables* command_line)>;

/// A loader of the YAML file that the start parameter `yamlfile` names; while that is not set it reads nothing.
///
/// An entry named like a start parameter sets it, unless it is set already. The loader never fails: it appends each
/// problem to `errors`, which must outlive it.
Config_Loader make_config_loader(std::vector<std::string>& errors);

/// Runs that loader on the process's start parameters. The process-wide singleton keeps the result.
void load_server_configuration(std::vector<std::string>& errors);

} // namespace com::zentravox::server
