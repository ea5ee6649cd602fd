/*
 * Finds the format and the samples of a wave file through a chain of asynchronous reads, then
 * serves ranges of frames. A step of the walk gets the bytes of one read and either asks for the
 * next or ends the walk with a result, which goes to the init callback. m_Position leads from
 * chunk to chunk and finally rests on the first sample, from where readSamples() counts.
 */
#include "audio/playback/wave/wave_reader.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

constexpr const char* log_channel = "WaveReader";

constexpr std::uint32_t id_size = 4;
constexpr std::uint32_t chunk_header_size = 8;
constexpr std::uint32_t riff_header_size = 12;

/// The bytes that the walk asks for never exceed this, whatever size a chunk claims.
using Walk_Buffer = AsyncBuffer<Wave_Format::max_chunk_size>;

} // namespace

Error WaveReader::initialize(Init_Callback callback) {
    ZVX_ASSERT(m_Init == false, log_channel);
    m_Init = true;
    if (!m_file.is_open()) return Error::could_not_open_wave_file;
    // Stored before the walk starts, since the first completion may come before walk_on() returns.
    m_InitCallback = std::move(callback);
    // One read of 20 bytes covers the RIFF header and the header of the first chunk.
    const Error result = walk_on(0, riff_header_size + chunk_header_size, &WaveReader::readHeader);
    return result == Error::sound_need_more_data ? Error::ok : Error::could_not_open_wave_file;
}

Error WaveReader::walk_on(std::uint64_t offset, std::uint32_t bytes, Step next) {
    const auto take_step = [this, next](bool success, std::uint32_t count, const auto& buffer) {
        const Error result = success ? (this->*next)(buffer->bytes().first(count)) : Error::read_error_in_wave;
        // Any other answer ends the walk, also when a later read could not be started. Emptying
        // the member as it is called keeps the callback to a single call.
        if (result != Error::sound_need_more_data) std::exchange(m_InitCallback, nullptr)(result);
    };
    const auto iores = m_file.read(offset, bytes, std::make_shared<Walk_Buffer>(), take_step);
    ZVX_ASSERT(iores != AsyncFile::IO_WASBUSY, log_channel);
    return iores == AsyncFile::IO_STARTED ? Error::sound_need_more_data : Error::read_error_in_wave;
}

Error WaveReader::readHeader(Byte_View header) {
    if (text_of(header.first(id_size)) != "RIFF") return Error::invalid_wave_file;
    if (text_of(header.subspan(chunk_header_size, id_size)) != "WAVE") return Error::wave_file_type_not_supported;
    m_Position = riff_header_size;
    return readNextChunk(header.subspan(riff_header_size));
}

Error WaveReader::readNextChunk(Byte_View chunk_header) {
    Byte_Reader reader(chunk_header);
    const std::string_view id = text_of(reader.take(id_size));
    const auto size = reader.little_endian<std::uint32_t>();
    const std::uint64_t contents = m_Position + chunk_header_size;

    if (id == "data") {
        // Until a format has been accepted frame_bytes() is zero, and the division below would
        // fail.
        if (!m_FormatOk) return Error::invalid_wave_file;
        m_Position = contents;
        // An incomplete frame at the end is dropped: 10 bytes in frames of 4 make 2 frames.
        m_FrameCount = size / m_format.frame_bytes();
        m_Ok = true;
        return Error::ok;
    }
    const std::uint32_t padding = size % 2;
    // Chunks start at even offsets, so one at 12 with 5 bytes of contents is followed by one at 12
    // + 8 + 5 + 1 = 26. The sum has 64 bits, so a huge size cannot wrap it and send the walk
    // backwards. It is stored before the format is read, so that read_format() can simply go on
    // from there.
    m_Position = contents + size + padding;
    if (id != "fmt ") return read_chunk_header();
    return walk_on(contents, std::min<std::uint32_t>(size, Wave_Format::max_chunk_size), &WaveReader::read_format);
}

Error WaveReader::read_format(Byte_View contents) {
    if (const Error error = checkFormatHeader(contents, m_format)) return error;
    m_FormatOk = true;
    return read_chunk_header();
}

Error WaveReader::read_chunk_header() {
    return walk_on(m_Position, chunk_header_size, &WaveReader::readNextChunk);
}

Error WaveReader::readSamples(std::uint32_t first_frame, std::uint32_t frames, Samples_Callback callback) {
    ZVX_ASSERT(!m_BufferReadCallback, log_channel);
    ZVX_ASSERT(m_Ok, log_channel);
    // With samples from byte 44 on and frames of 4 bytes, frame 1000 lies at 4044.
    const std::uint64_t offset = m_Position + std::uint64_t{first_frame} * m_format.frame_bytes();
    const std::uint64_t bytes = std::uint64_t{frames} * m_format.frame_bytes();
    // Asked first, so that a small file cannot make us allocate what it claims to hold.
    if (offset + bytes > m_file.size() || bytes > std::numeric_limits<std::int32_t>::max()) {
        return Error::read_error_in_wave;
    }
    // The completion takes the callback from this member and may run at once, so it has to be in
    // place before the read. After IO_STARTED the member belongs to the completion and is not
    // touched here.
    m_BufferReadCallback = std::move(callback);
    const auto iores = m_file.read(
        offset, static_cast<std::uint32_t>(bytes), std::make_shared<AsyncBufferAlloc>(bytes),
        [this](bool success, std::uint32_t, const auto& buffer) { readSamples_callback(success, *buffer); });
    ZVX_ASSERT(iores != AsyncFile::IO_WASBUSY, log_channel);
    if (iores == AsyncFile::IO_STARTED) return Error::ok;
    m_BufferReadCallback = nullptr;
    return Error::read_error_in_wave;
}

void WaveReader::readSamples_callback(bool success, IAsyncBuffer& buffer) {
    // Taken out first, so that it may start the next read.
    const Samples_Callback callback = std::exchange(m_BufferReadCallback, nullptr);
    if (!success) return callback(Error::read_error_in_wave, {});

    const std::size_t count = buffer.bufferSize() / m_format.m_BytesPerSample;
    // Samples of 16 bits are lent straight from the read buffer. Other widths go through a vector
    // that lives until the callback returns, so the receiver must copy what it wants to keep.
    if (m_format.m_BytesPerSample == sizeof(std::int16_t)) {
        return callback(Error::ok, {reinterpret_cast<const std::int16_t*>(buffer.bufferData()), count});
    }
    std::vector<std::int16_t> samples(count);
    convert_to_16_bits(m_format, buffer.bytes(), samples);
    callback(Error::ok, samples);
}

} // namespace com::zentravox::audio
