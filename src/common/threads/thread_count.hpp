#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <string>

namespace com::zentravox {

/// Counts the threads that are inside some piece of work, so that its owner can wait for them.
class ThreadCount {
public:
    explicit ThreadCount(std::string name);
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;
    ~ThreadCount();

    void increaseThreadCount();
    /// The count must be above 0.
    void decreaseThreadCount();
    int getCurrentActiveThreadCount() const;

    /// Returns once it has seen the count at 0, however long that takes.
    void waitForThreadsToFinish() const;

private:
    mutable std::recursive_mutex m_mutex;
    int m_threadCount = 0;

    const std::string m_name; ///< For whoever looks at the registry in a debugger.
};

/// Counts the calling thread for a scope.
class ThreadCountGuard {
public:
    /// @param skipIncrement  The thread is counted already, by whoever started it, and only has to be counted out.
    explicit ThreadCountGuard(ThreadCount* parent, bool skipIncrement = false);
    ThreadCountGuard(const ThreadCountGuard&) = delete;
    ThreadCountGuard& operator=(const ThreadCountGuard&) = delete;
    ~ThreadCountGuard() { m_pParent->decreaseThreadCount(); }

private:
    ThreadCount* m_pParent;
};

/// Lists the live counters, and goes away with the last. Counters may come and go on any thread.
class ThreadCountRegistry {
public:
    static ThreadCountRegistry* getInstance();
    static void createInstance() { getInstance(); }
    static void destroyInstance();

    static void addThreadCount(ThreadCount* value);
    static void removeThreadCount(ThreadCount* value);

    std::size_t size() const;

private:
    std::set<ThreadCount*> m_ThreadCountList;
};

} // namespace com::zentravox
