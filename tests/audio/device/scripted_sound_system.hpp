#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/c_handle.hpp"
#include "scripted_plugin.hpp"
#include "soundbackends/common/processing_lock.hpp"

namespace com::zentravox::test {

/// An imaginary audio system behind a real plug-in file. It has no threads: a test plays their part through `host`.
class Scripted_Sound_System {
public:
    using Calls = std::vector<std::string>;

    Scripted_Sound_System();

    /// Puts a plug-in with the present script into the folder.
    void install(const std::filesystem::path& folder, const std::string& file_name = "script_soundbackend.so");

    /// What the library has asked since the last time, such as "open playback speaker".
    Calls take_calls();

    Plugin_Script script;
    std::map<int, std::vector<std::string>> devices{{DEVICETYPE_PLAYBACK, {"speaker", "headset"}},
                                                    {DEVICETYPE_CAPTURE, {"microphone", "headset"}}};
    std::map<int, std::string> defaults{{DEVICETYPE_PLAYBACK, "speaker"}, {DEVICETYPE_CAPTURE, "microphone"}};
    soundbackend::Stream_Format format{2, 16, 48000, 3};

    /// Gives the result of each call that is recorded.
    std::function<int(const std::string& call)> answer = [](const std::string&) { return ERR_OK; };

    std::optional<soundbackend::Host> host;
    soundbackend::Processing_Lock processing_lock;
    std::map<int, std::uint32_t> latest_context; ///< By device type.

private:
    class Instance;

    int record(const std::string& call);

    Calls m_calls;
    C_Handle<void, ::dlclose> m_library;
};

/// Where the build put one of the two test plug-ins.
std::filesystem::path built_plugin(const std::string& name);

} // namespace com::zentravox::test
