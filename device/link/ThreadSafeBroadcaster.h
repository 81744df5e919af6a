#pragma once

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

// A list of listener pointers, called in registration order.
//
// Broadcasts from several threads run one at a time. A listener may add or remove listeners,
// itself included, from inside a call: the list is guarded apart from the broadcast, and a
// listener removed during a broadcast is not called afterwards. removeListener, called from
// outside a broadcast, waits for a running broadcast to end, so once it returns the listener is
// never called again. For that to stay free of deadlocks a listener must not block waiting for
// the thread that registers and removes listeners (the message thread).
template <typename ListenerType>
class ThreadSafeBroadcaster
{
public:
    bool addListener (ListenerType listener)
    {
        std::lock_guard<std::mutex> lock (listenerMutex);
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            return false;
        listeners.push_back (listener);
        return true;
    }

    bool removeListener (ListenerType listener)
    {
        {
            std::lock_guard<std::mutex> lock (listenerMutex);
            auto it = std::find (listeners.begin(), listeners.end(), listener);
            if (it == listeners.end())
                return false;
            listeners.erase (it);
        }
        // Wait for a broadcast on another thread that may be calling it right now.
        std::lock_guard<std::recursive_mutex> wait (broadcastMutex);
        return true;
    }

    // Calls fn for each listener in order; stops after the first call that returns false.
    // An empty fn throws std::bad_function_call when the first listener is reached.
    void callEach (const std::function<bool (ListenerType&)>& fn)
    {
        std::lock_guard<std::recursive_mutex> broadcast (broadcastMutex);
        for (auto listener : snapshot())
        {
            if (! isRegistered (listener))
                continue;
            if (! fn (listener))
                break;
        }
    }

    size_t numListeners() const
    {
        std::lock_guard<std::mutex> lock (listenerMutex);
        return listeners.size();
    }

private:
    std::vector<ListenerType> snapshot() const
    {
        std::lock_guard<std::mutex> lock (listenerMutex);
        return listeners;
    }

    bool isRegistered (ListenerType listener) const
    {
        std::lock_guard<std::mutex> lock (listenerMutex);
        return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
    }

    mutable std::mutex listenerMutex;        // guards the list only
    std::recursive_mutex broadcastMutex;     // held for a whole broadcast
    std::vector<ListenerType> listeners;
};
