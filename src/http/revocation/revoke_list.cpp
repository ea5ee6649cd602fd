#include "http/revocation/revoke_list.hpp"

#include <algorithm>
#include <utility>

#include "http/revocation/messages/revoke_cache.pb.h"
#include "http/revocation/request_timer.hpp"
#include "http/revocation/unix_time.hpp"

namespace com::zentravox3::zv_common {

using namespace std::chrono_literals;
using std::chrono::seconds;
using zentravox::Clock;
using zvxcert::Public_Key;

Revoke_List::Revoke_List(boost::asio::io_context& io, std::unique_ptr<IGet_Revocation_List> source,
                         Result_Callback callback, seconds default_period, seconds maximum_period, const Clock& clock)
    : m_clock(clock),
      m_default_period(default_period),
      m_maximum_period(maximum_period),
      m_callback(std::move(callback)),
      m_source(std::move(source)),
      m_timer(std::make_unique<Request_Timer>(
          io,
          [this](const boost::system::error_code& error) {
              if (!error) do_request();
          },
          clock)) {}

Revoke_List::~Revoke_List() = default;

void Revoke_List::check_cache_and_start_action() {
    m_timer->try_start();
    undo_if_finalized();
}

void Revoke_List::stop() {
    m_timer->pause();
    if (m_source) m_source->cancel_current_request();
}

void Revoke_List::resume() {
    m_timer->resume();
    undo_if_finalized();
}

void Revoke_List::finalize() {
    m_finalized = true;
    stop();
}

bool Revoke_List::is_revoked(const Public_Key& key) const {
    return snapshot().keys->contains(key);
}

std::vector<const Public_Key*> Revoke_List::any_revoked(const std::vector<Public_Key>& keys) const {
    const auto revoked_keys = snapshot().keys;
    std::vector<const Public_Key*> revoked;
    for (const Public_Key& key : keys) {
        if (revoked_keys->contains(key)) revoked.push_back(&key);
    }
    return revoked;
}

Clock::time_point Revoke_List::get_last_download_success() const {
    return Clock::time_point(snapshot().last_download_success.value_or(0s));
}

bool Revoke_List::is_out_of_date() const {
    constexpr std::chrono::days shelf_life{31};
    const auto downloaded = snapshot().last_download_success;
    return !downloaded || *downloaded + shelf_life < m_clock.now().time_since_epoch();
}

seconds Revoke_List::get_time_to_next_download() const {
    return m_timer->get_duration_to_next_download();
}

Revoke_List::Cached_Data Revoke_List::export_revoke_list_cache() const {
    const auto [keys, downloaded] = snapshot();
    Cached_Data cache;
    cache.set_expiration_timestamp(m_timer->get_expiration_unix_time());
    if (downloaded) cache.set_last_download_success((*downloaded - steady_now() + unix_now(m_clock)).count());
    for (const Public_Key& key : *keys) cache.add_cache_entry(key.key.data(), key.key.size());
    return cache;
}

std::string Revoke_List::export_serialized_revoke_cache() const {
    return export_revoke_list_cache().SerializeAsString();
}

void Revoke_List::import_revoke_list_cache(const Cached_Data& cache) {
    if (cache.last_download_success() == 0) return;
    const seconds now = unix_now(m_clock);
    publish({make_key_set(cache.cache_entry()), from_unix_time(cache.last_download_success()) - now + steady_now()});

    const seconds soon = now + 1s;
    const seconds planned = from_unix_time(cache.expiration_timestamp());
    const bool plausible = planned >= soon && planned - soon <= m_maximum_period;
    m_timer->init_expiration_with_unix_time((plausible ? planned : soon).count());
    undo_if_finalized();
}

Revoke_List::Snapshot Revoke_List::snapshot() const {
    const std::lock_guard lock(m_snapshot_mutex);
    return m_snapshot;
}

void Revoke_List::publish(Snapshot next) {
    const std::lock_guard lock(m_snapshot_mutex);
    std::swap(m_snapshot, next);
}

seconds Revoke_List::steady_now() const {
    return std::chrono::floor<seconds>(m_clock.now().time_since_epoch());
}

void Revoke_List::do_request() {
    if (!m_source || m_finalized) return;
    m_source->get_list(std::bind_front(&Revoke_List::on_result, this), m_default_period);
    undo_if_finalized();
}

void Revoke_List::on_result(std::shared_ptr<const Key_Set> keys, seconds max_age) {
    const bool success = keys != nullptr;
    if (success) publish({std::move(keys), steady_now()});
    const unsigned failures = success ? (m_failure_count = 0) : ++m_failure_count;
    if (!m_finalized) {
        m_timer->expires_in(std::min(max_age, m_maximum_period));
        undo_if_finalized();
    }
    m_callback(success, failures);
}

/// Follows whatever starts work: another thread may have finalized the list just before that work began.
void Revoke_List::undo_if_finalized() {
    if (m_finalized) stop();
}

} // namespace com::zentravox3::zv_common
