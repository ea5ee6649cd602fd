#include "audio/playback/wave/async_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "log/log.hpp"
#include "strings/platform.hpp"

namespace com::zentravox::audio {
namespace {

constexpr Log_Channel logger{async_file_log_channel};

std::shared_ptr<Async_File_State> open_file(std::string_view name) {
    std::error_code error;
    const auto path = strings::Platform::utf8_to_local_encoding_oschar(name, error);
    if (error) {
        logger.error("Could not open file ", name);
        return nullptr;
    }
    auto file = std::make_shared<Async_File_State>();
    file->descriptor = ::open(path.get(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file->descriptor != -1) return file;
    logger.error("Could not open file ", name, " (error: ", std::generic_category().message(errno), ")");
    return nullptr;
}

} // namespace

AsyncFile::AsyncFile(ASyncFileIOThread& io, std::string_view name) : m_io(io), m_PrivData(open_file(name)) {}

AsyncFile::~AsyncFile() {
    if (!m_PrivData) return;
    const std::lock_guard no_completion_runs(m_PrivData->callback_mutex);
    const std::lock_guard lock(m_PrivData->state_mutex);
    if (std::exchange(m_PrivData->completion, nullptr)) m_io.cancel_operation(*m_PrivData);
}

std::uint64_t AsyncFile::size() const {
    ZVX_ASSERT(m_PrivData, async_file_log_channel);
    struct stat status {};
    return ::fstat(m_PrivData->descriptor, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

AsyncFile::Read_Result AsyncFile::read(std::uint64_t offset, std::uint32_t bytes, std::shared_ptr<IAsyncBuffer> dest,
                                       Completion completion) {
    ZVX_ASSERT(m_PrivData, async_file_log_channel);
    ZVX_ASSERT(bytes <= dest->bufferSize(), async_file_log_channel);
    Async_File_State& file = *m_PrivData;

    const std::lock_guard lock(file.state_mutex);
    if (file.completion) return IO_WASBUSY;
    if (::lseek(file.descriptor, static_cast<off_t>(offset), SEEK_SET) == -1) return IO_FAILED;
    file.buffer = std::move(dest);
    if (!m_io.add_operation(m_PrivData, bytes)) return IO_FAILED;
    file.completion = std::move(completion);
    return IO_STARTED;
}

} // namespace com::zentravox::audio
