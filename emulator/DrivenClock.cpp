#include "DrivenClock.h"

#include <algorithm>

void DrivenClock::enter (Waiter& waiter)
{
    auto entry = std::make_shared<Entry>();
    entry->waiter = &waiter;
    entry->deadlineMs = waiter.deadlineMs;
    entry->thread = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock (mutex);
    entry->order = nextOrder++;
    entries.push_back (std::move (entry));
    ++changeCount;
}

void DrivenClock::leave (Waiter& waiter)
{
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard<std::mutex> lock (mutex);
        auto found = std::find_if (entries.begin(), entries.end(), [&] (auto& e) { return e->waiter == &waiter; });
        if (found == entries.end())
            return;
        entry = *found;
        entries.erase (found);
        ++changeCount;
    }
    // Once this returns, the waiter's functions are never called again: its frame goes away.
    std::lock_guard<std::mutex> use (entry->use);
    entry->alive = false;
}

std::vector<std::shared_ptr<DrivenClock::Entry>> DrivenClock::snapshot() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return entries;
}

bool DrivenClock::isWaiting (std::thread::id thread) const
{
    std::lock_guard<std::mutex> lock (mutex);
    return std::any_of (entries.begin(), entries.end(), [&] (auto& e) { return e->thread == thread; });
}

bool DrivenClock::allAsleep() const
{
    for (auto& entry : snapshot())
    {
        if (entry->woken)
            return false;
        std::lock_guard<std::mutex> use (entry->use);
        if (! entry->alive)
            continue;
        const auto look = entry->waiter->look();
        // A condition that holds wakes its waiter only when whoever made it hold notified: a
        // wait that is only checked now and then (a pause cut short by a new session) would
        // otherwise sleep to its deadline, which here never comes while it is not asleep.
        if (look == 1)
            entry->waiter->wake();
        if (look != 0)
            return false;
    }
    return true;
}

DrivenClock::Woke DrivenClock::wakeExpired()
{
    auto all = snapshot();
    std::shared_ptr<Entry> first;
    for (auto& entry : all)
        if (! entry->woken && entry->deadlineMs <= now.load()
            && (first == nullptr || entry->deadlineMs < first->deadlineMs
                || (entry->deadlineMs == first->deadlineMs && entry->order < first->order)))
            first = entry;
    if (first == nullptr)
        return Woke::none;
    std::lock_guard<std::mutex> use (first->use);
    if (! first->alive)
        return Woke::busy;   // on its way out: look again
    first->woken = true;
    if (first->waiter->wake())
        return Woke::one;
    first->woken = false;
    return Woke::busy;
}

bool DrivenClock::advance (int64_t limitMs)
{
    const auto all = snapshot();
    if (all.empty())
        return false;   // nothing waits for time
    int64_t earliest = limitMs;
    for (auto& entry : all)
        earliest = std::min (earliest, entry->deadlineMs);
    if (earliest <= now.load())
        return false;
    now = earliest;
    return true;
}

std::string DrivenClock::describe() const
{
    const auto all = snapshot();
    std::string text = std::to_string (all.size()) + " waits on the clock at " + std::to_string (now.load());
    for (auto& entry : all)
        text += std::string (", one until ") + std::to_string (entry->deadlineMs) + (entry->woken ? " (woken)" : "");
    return text;
}

std::vector<int64_t> DrivenClock::deadlines() const
{
    std::vector<int64_t> out;
    for (auto& entry : snapshot())
        out.push_back (entry->deadlineMs);
    return out;
}
