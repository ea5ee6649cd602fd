#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace com::zentravox::standin {

/// What every stand-in lets a test do: make a named call fail, and count the objects that are alive.
class Control {
public:
    /// The next call of the function, after `skipped` sound ones, answers the status and does nothing.
    void fail(const std::string& function, int status, int skipped = 0) {
        const std::lock_guard lock(m_mutex);
        m_failures[function] = {status, skipped};
    }

    int live_objects() const { return m_live_objects; }

    /// For the stand-in, at the start of a call: the status to answer with, or 0 to go on.
    int planned_failure(const std::string& function) {
        const std::lock_guard lock(m_mutex);
        const auto failure = m_failures.find(function);
        if (failure == m_failures.end() || failure->second.skipped-- > 0) return 0;
        return m_failures.extract(failure).mapped().status;
    }

    /// For the stand-in: a base or member of each object that the product has to release.
    class Counted {
    public:
        explicit Counted(Control& control) : m_control(control) { ++m_control.m_live_objects; }
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
        ~Counted() { --m_control.m_live_objects; }

    private:
        Control& m_control;
    };

private:
    struct Failure {
        int status;
        int skipped;
    };

    std::atomic<int> m_live_objects = 0;
    std::mutex m_mutex;
    std::map<std::string, Failure> m_failures;
};

} // namespace com::zentravox::standin
