#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "log/sinks.hpp"

namespace com::zentravox {

/// Writes one file for each log ID, named "<base>_<ID>.log", flushing every line. Critical records go to that of 0.
///
/// A file that exists is continued; the option `append` only adds a separator before the new lines.
class LogMultiFile final : public LogBase {
public:
    /// The file name is the base, unless there is one already.
    void setOptions(const LogFileOptions& options);
    /// Sets the base, which must not have been set.
    void setLogIdent(const std::string& baseFilename) override;

    void flush() override {}
    void closeLogID(std::uint64_t logID) override;
    void doLog(const std::string& message, LogLevel level, const std::string& channel, std::uint64_t logID,
               const std::string& time, const std::string& completeLine) override;

private:
    log_output::File open(std::uint64_t logID) const;

    std::mutex m_mutex;
    bool m_append = true;
    std::string m_baseFilename;
    std::map<std::uint64_t, log_output::File> m_files;
};

} // namespace com::zentravox
