#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "base/clock.hpp"
#include "common/bandwidth/bandwidth_calculator.hpp"
#include "common/bandwidth/bandwidth_limit.hpp"
#include "common/filetransfer/file_service.hpp"
#include "common/threads/io_thread.hpp"

namespace com::zentravox::commonlib {

/// What a file manager and its transfers run on: one thread, one lock, the file service, and the tick that hands out
/// bandwidth sixteen times a second.
class Transfer_Loop {
public:
    using Tick = std::function<void(Clock::time_point now)>;

    explicit Transfer_Loop(const Clock& time);
    ~Transfer_Loop();

    /// @param on_tick  Runs under the lock at every tick, the first time within this call.
    void start(Tick on_tick);

    /// Runs what has been posted and ends the threads. End the transfers and close all sockets first.
    void stop();

    const Clock& clock;
    Io_Thread thread{"file transfer"};
    asyncfile::File_Service file_service{thread};

    /// Guards what follows, the manager, and all of its transfers. Nothing is logged under it, because a log sink
    /// may be the host, and the host may call the manager.
    mutable std::mutex mutex;
    bandwidth::Bandwidth_Limit_Root bandwidth_limit_root;
    bandwidth::BandwidthCalculator bandwidth_calculator{clock.now()};
    bandwidth::Starve_Queue starve_queue;

private:
    struct Timer;

    void on_timer_expired();

    Tick m_on_tick; ///< Empty unless the loop runs.
    const std::unique_ptr<Timer> m_timer;
};

/// One server's share of a loop's bandwidth, and its count of bytes.
struct Server_Bandwidth {
    explicit Server_Bandwidth(Transfer_Loop& loop)
        : bandwidth_calculator(loop.clock.now(), &loop.bandwidth_calculator) {
        bandwidth_node.set_parent(&loop.bandwidth_limit_root);
    }

    bandwidth::Bandwidth_Limit_Node bandwidth_node;
    bandwidth::BandwidthCalculator bandwidth_calculator;
};

} // namespace com::zentravox::commonlib
