#include "scripted_plugin.hpp"

namespace com::zentravox {
namespace {

const test::Plugin_Script* current_script = nullptr;

soundbackend::Plugin plugin{
    .initialization_error = ERR_OS_ERROR,
    .is_supported = [] { return current_script->supported; },
    .create = [](const soundbackend::Host& host) { return current_script->create(host); },
};

} // namespace

void test::set_plugin_script(const Plugin_Script* script) {
    current_script = script;
    plugin.info = script->info;
}

const soundbackend::Plugin& soundbackend::this_plugin() {
    return plugin;
}

} // namespace com::zentravox
