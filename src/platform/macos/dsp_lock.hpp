#pragma once

#include <mutex>
#include <stop_token>
#include <vector>

#include "soundbackends/common/processing_lock.hpp"

namespace com::zentravox::audio {

/// The processing lock, under which every render and capture callback runs. Core Audio's I/O threads only try it; one
/// that fails leaves its sound to the holder, who delivers it on the way out.
class DSP_Lock {
public:
    class Delivery {
    public:
        /// Called with the lock held.
        virtual void deliver_queued() = 0;

    protected:
        ~Delivery() = default;
    };

    void lock_dsp() { m_lock.lock(); }
    bool try_lock_dsp() { return m_lock.try_lock(); }
    /// False, without the lock, if a stop was requested.
    bool wait_for_dsp_lock(const std::stop_token& stop) { return m_lock.lock_unless_stopped(stop).release(); }
    void unlock_dsp();

    /// Entering one twice changes nothing.
    void queue_delivery(Delivery& delivery);
    /// With the lock held, so that the delivery is not in progress.
    void withdraw(Delivery& delivery);

private:
    Delivery* take_delivery();

    soundbackend::Processing_Lock m_lock;

    std::mutex m_pending_mutex;
    std::vector<Delivery*> m_pending;
};

} // namespace com::zentravox::audio
