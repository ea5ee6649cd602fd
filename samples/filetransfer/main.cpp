// A host that serves files. It prints every question about them, refuses most of what concerns a ".txt" file, stores a
// ".doc" file under another name, and chooses the folders of servers and channels itself.

#include <array>
#include <span>
#include <string_view>

#include "support/events.hpp"
#include "support/library.hpp"
#include "support/virtual_server.hpp"

namespace {

using Client = const ServerLibClientInfo*;

constexpr const char* file_base = "sdk_files";
constexpr int file_transfer_port = 30033;
constexpr uint64_t no_limit = UINT64_MAX;

bool ends_with(const char* name, std::string_view ending) {
    return name && std::string_view(name).ends_with(ending);
}

unsigned refuse_text_file(const char* name) {
    return ends_with(name, ".txt") ? ERROR_permission_error : ERROR_ok;
}

void print_status(const ServerLibFileTransferEvent* event) {
    std::printf(
        "onFileTransferEvent clientID: %hu, transferID: %hu, remoteTransferID: %hu, status: %u, msg: %s, "
        "remoteFileSize: %" PRIu64 ", bytes: %" PRIu64 ", isSender: %i\n",
        event->clientID, event->transferID, event->remoteTransferID, event->status, event->msg, event->remoteFileSize,
        event->bytes, event->isSender);
}

unsigned may_upload(uint64_t, Client, const ServerLibFileTransferInitUploadArgs* upload) {
    std::printf("permFileTransferInitUpload filename: %s, size: %" PRIu64 ", channel: %" PRIu64
                ", overwrite: %d, resume: %d\n",
                upload->filename, upload->size, upload->channel, upload->overwrite, upload->resume);
    return refuse_text_file(upload->filename);
}

unsigned may_download(uint64_t, Client, const ServerLibFileTransferInitDownloadArgs* download) {
    std::printf("permFileTransferInitDownload filename: %s, channel: %" PRIu64 "\n", download->filename,
                download->channel);
    return refuse_text_file(download->filename);
}

unsigned may_get_info(uint64_t, Client, const ServerLibFileTransferGetFileInfoArgs* request) {
    std::printf("permFileTransferGetFileInfo \n");
    for (const ServerLibChannelFile& file : std::span(request->files, request->count)) {
        std::printf("  channel: %" PRIu64 " name:%s\n", file.channel, file.name);
    }
    std::printf("\n");
    return ERROR_ok;
}

unsigned may_list(uint64_t, Client, const ServerLibFileTransferGetFileListArgs* request) {
    std::printf("permFileTransferGetFileList path: %s, channel: %" PRIu64 "\n", request->path, request->channel);
    return ERROR_ok;
}

unsigned may_delete(uint64_t, Client, const ServerLibFileTransferDeleteFileArgs* request) {
    std::printf("permFileTransferDeleteFile channel: %" PRIu64 "\n", request->channel);
    for (const char* name : std::span(request->names, request->count)) {
        std::printf("  name:%s\n", name);
        if (const unsigned refusal = refuse_text_file(name)) return refusal;
    }
    std::printf("\n");
    return ERROR_ok;
}

unsigned may_create_directory(uint64_t, Client, const ServerLibFileTransferCreateDirectoryArgs* request) {
    std::printf("permFileTransferCreateDirectory dirname: %s, channel: %" PRIu64 "\n", request->dirname,
                request->channel);
    return refuse_text_file(request->dirname);
}

unsigned may_rename(uint64_t, Client, const ServerLibFileTransferRenameFileArgs* request) {
    std::printf("permFileTransferRenameFile oldname: %s, old channel: %" PRIu64 " new name: %s", request->oldName,
                request->fromChannel, request->newName);
    if (request->flags & FT_RENAME_TO_OTHER_CHANNEL) std::printf(", new channel: %" PRIu64, request->toChannel);
    std::printf("\n");
    return ERROR_ok;
}

const char* action_name(int action) {
    constexpr std::array names{"FT_INIT_SERVER", "FT_INIT_CHANNEL", "FT_UPLOAD",   "FT_DOWNLOAD", "FT_DELETE",
                               "FT_CREATEDIR",   "FT_RENAME",       "FT_FILELIST", "FT_FILELIST"};
    return action >= 0 && action < std::ssize(names) ? names[action] : "unknown action";
}

unsigned transform_path(uint64_t server, uint16_t, const ServerLibTransformFilePathRequest* request,
                        ServerLibTransformFilePathResult* result) {
    std::printf("onTransformFilePath filename: %s, action: %s\n", request->filename, action_name(request->action));
    if (request->action == FT_INIT_SERVER) {
        std::snprintf(result->channelPath, request->pathBufferSize, "%s/myvs_%" PRIu64, file_base, server);
    } else if (request->action == FT_INIT_CHANNEL) {
        std::snprintf(result->channelPath, request->pathBufferSize, "%s/myvs_%" PRIu64 "/mychan_%" PRIu64, file_base,
                      server, request->channel);
    } else if (ends_with(request->filename, ".doc")) {
        const int length =
            std::snprintf(result->transformedFileName, request->nameBufferSize, "%s.example", request->filename);
        if (length >= request->nameBufferSize) return ERROR_invalid_parameter_size;
    }
    return ERROR_ok;
}

bool serve_files() {
    const unsigned error = zvxserver_enableFileManager(file_base, nullptr, file_transfer_port, no_limit, no_limit);
    if (sample::failed_with_text(error, "Error initialzing filemanager: %s\n") || !sample::print_version())
        return false;
    const uint64_t server = sample::create_test_server();
    return server != 0 && sample::configure_server(server, "Error setting server welcome message: %d\n") &&
           sample::serve_until_return(server);
}

} // namespace

int main() {
    const ServerLibFunctions callbacks{
        .onUserLoggingMessageEvent = sample::exit_if_critical,
        .onFileTransferEvent = print_status,
        .permFileTransferInitUpload = may_upload,
        .permFileTransferInitDownload = may_download,
        .permFileTransferGetFileInfo = may_get_info,
        .permFileTransferGetFileList = may_list,
        .permFileTransferDeleteFile = may_delete,
        .permFileTransferCreateDirectory = may_create_directory,
        .permFileTransferRenameFile = may_rename,
        .onTransformFilePath = transform_path,
    };
    return sample::run_with_library(callbacks, serve_files);
}
