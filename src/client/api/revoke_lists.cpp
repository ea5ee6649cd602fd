/*
 * Keeps the list of revoked account keys up to date and makes it visible to objects outside this
 * class. Construction creates the list with a download source, registers it with the background
 * actions and publishes the object through a shared pointer guarded by a mutex; destruction takes
 * it back. The list can be exported as a serialized protobuf message, and importing one in a later
 * run fills it before downloads begin.
 */
#include "client/api/revoke_lists.hpp"

#include <chrono>
#include <mutex>

#include <boost/system/system_error.hpp>

#include <zentravox/integration.hpp>

#include "client/api/loggers.hpp"
#include "client/api/messages/client_lib_cache.pb.h"
#include "client/api/product_settings.hpp"
#include "http/revocation/revocation_service.hpp"

namespace com::zentravox::client {
namespace {

namespace zv_common = zentravox3::zv_common;
using proto::client_cache::ClientLibCache;
using Published = interfaces::Make_Hideous<Revoke_Lists>;

constexpr std::chrono::hours refresh_period{1};

/// Null where TLS cannot be set up: a host that lacks a certificate store can still talk.
std::unique_ptr<zv_common::IGet_Revocation_List> make_source(boost::asio::io_context& io) {
    // Only Boost system errors are caught here; any other exception leaves the constructor of
    // Revoke_Lists. The null returned on failure is handed to the list as its source.
    try {
        return zv_common::make_revocation_source(io, {}, product_settings::revocation_url);
    } catch (const boost::system::system_error& failure) {
        library_logger.warning(
            "the revocation list will not be downloaded: ",
            zv_common::is_missing_certificate_store(failure.code()) ? "no CA certificates were found" : failure.what());
        return nullptr;
    }
}

void report_download(bool success, unsigned consecutive_failures) {
    if (success) {
        library_logger.info("successfully downloaded revocation list for myzentravox id");
        // Told only after a success, since a failed download brings no new list.
        interfaces::Hideous_Factory::get_instance()->notify_myzvid_revocation_list_updated();
    } else {
        library_logger.info("failed to download myzentravox id revocation list - count: ", consecutive_failures);
    }
}

void publish(const Revoke_Lists* lists) {
    // Takes the mutex exclusively, so it waits until readers that hold it shared are done with the
    // old pointer.
    const std::lock_guard lock(Published::mutex);
    Published::instance = lists;
}

} // namespace

Revoke_Lists::Revoke_Lists(boost::asio::io_context& io, zv_common::Background_Action_Observer& background_actions)
    : m_account_keys(background_actions.create_and_register<zv_common::Revoke_List>(
          io, make_source(io), report_download, refresh_period, zv_common::longest_revocation_period)) {
    // Comes last, when the list exists, so a reader never meets a half-built object. There is one
    // pointer for the whole process, so a second object would replace the first.
    publish(this);
}

Revoke_Lists::~Revoke_Lists() {
    // Runs before the members are destroyed. Once publish() returns, no reader under the mutex can
    // still be using the list.
    publish(nullptr);
}

std::string Revoke_Lists::export_client_lib_cache() const {
    ClientLibCache cache;
    *cache.mutable_revoke_list_cache_myzvid_data() = m_account_keys->export_revoke_list_cache();
    return cache.SerializeAsString();
}

bool Revoke_Lists::import_client_lib_cache(std::string_view data) {
    // Empty data, as on a first run, counts as not read and skips the parser along with its log
    // message.
    const bool read = !data.empty() && read_cache(data);
    // Must follow the import, so that the check sees the imported list and not an empty one.
    m_account_keys->check_cache_and_start_action();
    return read;
}

bool Revoke_Lists::read_cache(std::string_view data) {
    ClientLibCache cache;
    if (!cache.ParseFromArray(data.data(), static_cast<int>(data.size()))) {
        library_logger.info("Failed to load client cache - request new information");
        return false;
    }
    m_account_keys->import_revoke_list_cache(cache.revoke_list_cache_myzvid_data());
    return true;
}

} // namespace com::zentravox::client
