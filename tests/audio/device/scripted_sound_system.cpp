#include "scripted_sound_system.hpp"

#include <stdexcept>
#include <utility>

#include "support/paths.hpp"

namespace com::zentravox::test {

using namespace soundbackend;

class Scripted_Sound_System::Instance final : public Backend {
public:
    explicit Instance(Scripted_Sound_System& system) : m_system(system) {}
    ~Instance() override { m_system.record("finalize"); }

    void lock_dsp() override { m_system.processing_lock.lock(); }
    void unlock_dsp() override { m_system.processing_lock.unlock(); }
    int wait_for_closed_devices() override { return ERR_OK; }

    int enum_devices(int type, const Device_Visitor& visit) override {
        for (const std::string& id : m_system.devices[type]) visit(id, "The " + id);
        return ERR_OK;
    }

    int get_default_device(int type, zvxsoundbackend_deviceIdAndName& device) override {
        device = device_record(m_system.defaults[type], "Default");
        return ERR_OK;
    }

    int open_device(const Opening& opening, Stream_Format& format) override {
        m_system.latest_context[opening.type] = opening.context_id;
        format = m_system.format;
        return record("open", opening);
    }
    int close_device(const Opening& opening) override { return record("close", opening); }
    int start_device(const Opening& opening) override { return record("start", opening); }
    int stop_device(const Opening& opening) override { return record("stop", opening); }

    int associate_aec_device(const Opening& capture, const char* playback_id,
                             std::optional<Echo_Association>& association) override {
        association = {m_system.format, 1};
        return m_system.record("pair " + capture.device_id + " with " + (playback_id ? playback_id : "nothing"));
    }

private:
    int record(const std::string& verb, const Opening& opening) {
        return m_system.record(verb + (opening.type == DEVICETYPE_PLAYBACK ? " playback " : " capture ") +
                               opening.device_id);
    }

    Scripted_Sound_System& m_system;
};

Scripted_Sound_System::Scripted_Sound_System() {
    script.create = [this](const Host& library) -> std::unique_ptr<Backend> {
        host = library;
        return record("initialize") == ERR_OK ? std::make_unique<Instance>(*this) : nullptr;
    };
}

void Scripted_Sound_System::install(const std::filesystem::path& folder, const std::string& file_name) {
    // A copy has variables of its own, and our handle keeps them while the library loads and unloads the file.
    create_directories(folder);
    copy_file(built_plugin("scripted_plugin"), folder / file_name);
    m_library.reset(::dlopen((folder / file_name).c_str(), RTLD_NOW));
    if (!m_library) throw std::runtime_error(::dlerror());
    reinterpret_cast<decltype(&set_plugin_script)>(::dlsym(m_library.get(), "set_plugin_script"))(&script);
}

Scripted_Sound_System::Calls Scripted_Sound_System::take_calls() {
    return std::exchange(m_calls, {});
}

int Scripted_Sound_System::record(const std::string& call) {
    m_calls.push_back(call);
    return answer(call);
}

std::filesystem::path built_plugin(const std::string& name) {
    return build_folder() / "tests/audio/device" / (name + ".so");
}

} // namespace com::zentravox::test
