#pragma once

#include <memory>
#include <string>

#include "soundbackends/common/host.hpp"

namespace com::zentravox::soundbackend::ios {

/// The ID and the name of the plug-in's one device, and what every callback gives as its device.
inline const std::string ios_device = "iOS";

/// Carries messages from any thread to the host, which is only ever told on the main thread. Copies share one line to
/// the host, and may outlive it once it has been detached.
class Main_Thread_Log {
public:
    explicit Main_Thread_Log(const Host& host);

    /// At once on the main thread, and otherwise as `queue`.
    void log(zvxsoundbackend_messageLevel level, std::string text) const;
    void info(std::string text) const { log(MESSAGELEVEL_INFO, std::move(text)); }
    void error(std::string text) const { log(MESSAGELEVEL_ERROR, std::move(text)); }

    /// Never waits. The message is dropped if the main thread has long stopped taking any.
    void queue(zvxsoundbackend_messageLevel level, std::string text) const;

    /// The host is not called after this, whatever is still queued.
    void detach() const;

private:
    struct Line;
    std::shared_ptr<Line> m_line;
};

} // namespace com::zentravox::soundbackend::ios
