/*
 * Turns each operation on a file into a piece of work for the service's threads and hands the
 * outcome to a completion. Reads and writes go straight to the data thread, the rest through
 * queue_call, which lines up behind them. A counter of unfinished work decides whether sync_close
 * may close at once. The work shares ownership of the file, so it may outlive the object that
 * asked for it.
 */
#include "common/filetransfer/async_file.hpp"

#include <utility>

#include "common/files/file_helpers.hpp"

namespace com::zentravox::asyncfile {
namespace {

Async_File::Counted ignoring_the_count(Completion done) {
    return [done = std::move(done)](std::error_code error, std::uint64_t) { done(error); };
}

Byte_Count close_file(File_Handle& file) {
    return {file.close()};
}

Byte_Count unlink_created_file(File_Handle& file) {
    if (file.was_created()) file.unlink();
    return {};
}

} // namespace

File_Service::Work Async_File::job(Operation operation, Counted done, Completes_On thread) {
    // Counted when asked for, not when run: otherwise sync_close could read 0 while the work still
    // waits, and close the file under it.
    ++m_file->queued_operations;
    return [&owner = m_service.m_owner, file = m_file, operation = std::move(operation), done = std::move(done),
            thread]() mutable {
        const Byte_Count outcome = operation(*file);
        // Counted down before the report, so a completion that calls sync_close with nothing else
        // queued closes directly and learns the close error.
        --file->queued_operations;
        if (!done) return;
        if (thread == Completes_On::io_thread) return done(outcome.error, outcome.bytes);
        owner.post([outcome, done = std::move(done)] { done(outcome.error, outcome.bytes); });
    };
}

void Async_File::async_open(std::string path, Open_Mode access, Create_Mode creation, Completion done) {
    async_open_get_size(std::move(path), access, creation, ignoring_the_count(std::move(done)));
}

void Async_File::async_open_get_size(std::string path, Open_Mode access, Create_Mode creation, Counted done) {
    const auto open = [path = std::move(path), access, creation](File_Handle& file) {
        const std::error_code error = file.open(path, access, creation);
        Error ignored;
        // A failed open leaves no descriptor to ask, so the size comes from the path.
        return error ? Byte_Count{error, CustomFileHelpers::getUnopenedFileSize(path, ignored)} : file.size();
    };
    m_service.queue_call(job(open, std::move(done)));
}

void Async_File::async_get_size(Counted done) {
    m_service.queue_call(job(&File_Handle::size, std::move(done)));
}

void Async_File::async_read(Byte_Span buffer, std::uint64_t position, Counted done, Completes_On thread) {
    m_service.queue_io(job([=](File_Handle& file) { return file.read(buffer, position); }, std::move(done), thread));
}

void Async_File::async_write(Byte_View bytes, std::uint64_t position, Counted done, Completes_On thread) {
    m_service.queue_io(job([=](File_Handle& file) { return file.write(bytes, position); }, std::move(done), thread));
}

void Async_File::async_truncate(Completion done) {
    const auto truncate = [](File_Handle& file) { return Byte_Count{file.truncate()}; };
    m_service.queue_call(job(truncate, ignoring_the_count(std::move(done))));
}

void Async_File::async_close(Completion done) {
    m_service.queue_call(job(close_file, ignoring_the_count(std::move(done))));
}

std::error_code Async_File::sync_close() {
    // Only a close made here can report its failure; a deferred one answers with an empty code.
    if (m_file->queued_operations == 0) return m_file->close();
    m_service.queue_call(job(close_file));
    return {};
}

void Async_File::unlink_if_created() {
    // Until a queued open has run, was_created() is not settled, so the test is queued behind it.
    // A sync_close that follows then queues behind the test in turn.
    if (is_open()) {
        unlink_created_file(*m_file);
    } else {
        m_service.queue_call(job(unlink_created_file));
    }
}

} // namespace com::zentravox::asyncfile
