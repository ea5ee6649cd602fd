/*
 * Counts threads at work and keeps a registry of the live counters. Each ThreadCount enters itself
 * on construction and leaves on destruction; the first entry creates the registry and the last
 * removal deletes it. One recursive mutex guards the registry, while each counter has its own for
 * its number.
 */
#include "common/threads/thread_count.hpp"

#include <utility>

#include "common/threads/thread_helper.hpp"
#include "log/log.hpp"

namespace com::zentravox {
namespace {

constexpr std::string_view log_channel = "ThreadCount";

// Neither has a destructor to run, so static counters may outlive them.
std::recursive_mutex registry_mutex;
ThreadCountRegistry* registry = nullptr;

} // namespace

ThreadCount::ThreadCount(std::string name) : m_name(std::move(name)) {
    ThreadCountRegistry::addThreadCount(this);
}

ThreadCount::~ThreadCount() {
    ThreadCountRegistry::removeThreadCount(this);
}

void ThreadCount::increaseThreadCount() {
    const std::lock_guard lock(m_mutex);
    ++m_threadCount;
}

void ThreadCount::decreaseThreadCount() {
    const std::lock_guard lock(m_mutex);
    ZVX_ASSERT(m_threadCount > 0, log_channel);
    --m_threadCount;
}

int ThreadCount::getCurrentActiveThreadCount() const {
    const std::lock_guard lock(m_mutex);
    return m_threadCount;
}

void ThreadCount::waitForThreadsToFinish() const {
    // Polls, with the sleep as the loop's step, so it runs once more after the count was seen at
    // 0: even an idle counter costs about a millisecond.
    for (bool busy = true; busy; ThreadHelper::milli_sleep(1)) busy = getCurrentActiveThreadCount() > 0;
}

ThreadCountGuard::ThreadCountGuard(ThreadCount* parent, bool skipIncrement) : m_pParent(parent) {
    // Whoever starts a thread can count it beforehand, so that a waiter does not see 0 before the
    // thread runs. The guard then finds 1 and only takes it back to 0.
    ZVX_ASSERT(!skipIncrement || m_pParent->getCurrentActiveThreadCount() > 0, log_channel);
    if (!skipIncrement) m_pParent->increaseThreadCount();
}

ThreadCountRegistry* ThreadCountRegistry::getInstance() {
    const std::lock_guard lock(registry_mutex);
    if (!registry) registry = new ThreadCountRegistry;
    return registry;
}

void ThreadCountRegistry::destroyInstance() {
    const std::lock_guard lock(registry_mutex);
    // Clearing the pointer lets a later getInstance build a new registry. Pointers handed out
    // earlier are dangling from here on.
    delete std::exchange(registry, nullptr);
}

void ThreadCountRegistry::addThreadCount(ThreadCount* value) {
    // getInstance locks the same mutex again below, which is why it has to be recursive.
    const std::lock_guard lock(registry_mutex);
    ZVX_ASSERT(getInstance()->m_ThreadCountList.find(value) == getInstance()->m_ThreadCountList.end(), log_channel);
    registry->m_ThreadCountList.insert(value);
}

void ThreadCountRegistry::removeThreadCount(ThreadCount* value) {
    const std::lock_guard lock(registry_mutex);
    const auto iter = getInstance()->m_ThreadCountList.find(value);
    ZVX_ASSERT(iter != getInstance()->m_ThreadCountList.end(), log_channel);
    registry->m_ThreadCountList.erase(iter);
    // Must come last, as it deletes the set that iter pointed into.
    if (registry->m_ThreadCountList.empty()) destroyInstance();
}

std::size_t ThreadCountRegistry::size() const {
    const std::lock_guard lock(registry_mutex);
    return m_ThreadCountList.size();
}

} // namespace com::zentravox
