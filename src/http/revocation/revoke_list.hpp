#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "http/revocation/background_action.hpp"
#include "http/revocation/revocation_source.hpp"

namespace boost::asio {
class io_context;
}

namespace com::zentravox::proto::revocation {
class RevokeListCachedData;
}

namespace com::zentravox3::zv_common {

class Request_Timer;

/// A list of revoked keys that refreshes itself from a source. Any thread may use it.
///
/// To end it: finalize(), stop the I/O context and join its thread, destroy the list, and then the context.
class Revoke_List final : public IBackground_Action {
public:
    using Cached_Data = zentravox::proto::revocation::RevokeListCachedData;
    /// Told of every fetch, as a rule on the I/O context.
    using Result_Callback = std::function<void(bool success, unsigned consecutive_failures)>;

    /// An empty list that fetches nothing yet.
    /// @param source          May be null: the list then knows only what is imported.
    /// @param default_period  The wait after a failure, and after a success if the source names none.
    /// @param maximum_period  No wait is longer.
    Revoke_List(boost::asio::io_context& io, std::unique_ptr<IGet_Revocation_List> source, Result_Callback callback,
                std::chrono::seconds default_period, std::chrono::seconds maximum_period,
                const zentravox::Clock& clock = zentravox::Clock::steady());
    ~Revoke_List() override;

    /// Starts the schedule: at the planned time if an import brought one, and else with a fetch at once.
    void check_cache_and_start_action();
    void stop() override;
    void resume() override;
    /// Stops for good. Queries still answer from the last keys.
    void finalize();

    bool is_revoked(const zvxcert::Public_Key& key) const;
    /// Those of the keys that are revoked, in their order.
    std::vector<const zvxcert::Public_Key*> any_revoked(const std::vector<zvxcert::Public_Key>& keys) const;

    /// The clock's epoch for never. A download of an earlier run may lie before it.
    zentravox::Clock::time_point get_last_download_success() const;
    /// Whether there has been no successful download in the last 31 days.
    bool is_out_of_date() const;
    std::chrono::seconds get_time_to_next_download() const;

    Cached_Data export_revoke_list_cache() const;
    std::string export_serialized_revoke_cache() const;
    /// Takes over the keys and arms the timer for the planned download, unless the data never saw a download.
    void import_revoke_list_cache(const Cached_Data& cache);

private:
    /// One state of the list. It is replaced whole, so a reader never waits for a download or sees half of one.
    struct Snapshot {
        std::shared_ptr<const Key_Set> keys = std::make_shared<Key_Set>();
        std::optional<std::chrono::seconds> last_download_success{}; ///< Since the steady clock's epoch.
    };

    Snapshot snapshot() const;
    void publish(Snapshot next);
    std::chrono::seconds steady_now() const;

    void do_request();
    void on_result(std::shared_ptr<const Key_Set> keys, std::chrono::seconds max_age);
    void undo_if_finalized();

    const zentravox::Clock& m_clock;
    const std::chrono::seconds m_default_period;
    const std::chrono::seconds m_maximum_period;
    const Result_Callback m_callback;
    const std::unique_ptr<IGet_Revocation_List> m_source;
    const std::unique_ptr<Request_Timer> m_timer;
    std::atomic<unsigned> m_failure_count = 0;
    std::atomic<bool> m_finalized = false;

    mutable std::mutex m_snapshot_mutex; ///< Held only to copy or swap.
    Snapshot m_snapshot;
};

} // namespace com::zentravox3::zv_common
