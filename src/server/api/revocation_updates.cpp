/*
 * Runs the revocation downloads on a thread of their own, through a proxy if the start parameters
 * name one. Those parameters are read in the constructor, so they must be set before an object is
 * made.
 */
#include "server/api/revocation_updates.hpp"

#include <chrono>

#include "common/process/multi_purpose_singleton.hpp"
#include "common/properties/property_tables.hpp"
#include "common/text/string_helper.hpp"
#include "http/revocation/revocation_service.hpp"
#include "server/api/loggers.hpp"

namespace com::zentravox::server {
namespace {

namespace zv_common = zentravox3::zv_common;

constexpr std::chrono::hours refresh_period{3};

void report_download(bool success, unsigned consecutive_failures) {
    if (!success) start_logger.info("failed to download revocation list - count: ", consecutive_failures);
}

} // namespace

native_http::Proxy parseAddressSetting(std::string_view text) {
    const auto address = StringHelper::string_to_host_ip_port(text);
    return address.valid ? native_http::Proxy(address.host, address.port) : native_http::Proxy();
}

native_http::Proxy proxySetting() {
    return parseAddressSetting(MultiPurposeSingleton::getCommandLineVariableAsString(HTTP_PROXY));
}

Revocation_Updates::Revocation_Updates(std::string_view service_url)
    : m_list(m_io.context(), zv_common::make_revocation_source(m_io.context(), proxySetting(), service_url),
             report_download, refresh_period, zv_common::longest_revocation_period) {
    // Comes before `start`, so no handler of the list runs on the thread while this sets it up.
    m_list.check_cache_and_start_action();
    m_io.start();
}

Revocation_Updates::~Revocation_Updates() {
    // The list works on the context of `m_io`, so it ends first; the member order likewise
    // destroys it before the thread object.
    m_list.finalize();
    m_io.interrupt();
}

} // namespace com::zentravox::server
