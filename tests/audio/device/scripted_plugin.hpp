#pragma once

#include <functional>
#include <memory>

#include "soundbackends/common/plugin.hpp"

namespace com::zentravox::test {

/// What the scripted plug-in says of itself. Its instances are made, and live, in the test program.
struct Plugin_Script {
    zvxsoundbackend_info info{.apiVersion = ZVXSOUNDBACKEND_API_VERSION, .name = "Script", .prio = 100};
    bool supported = true;
    std::function<std::unique_ptr<soundbackend::Backend>(const soundbackend::Host&)> create;
};

/// Exported by the plug-in, and called before the library under test loads it.
extern "C" ZVXSOUNDBACKEND_EXPORT void set_plugin_script(const Plugin_Script* script);

} // namespace com::zentravox::test
