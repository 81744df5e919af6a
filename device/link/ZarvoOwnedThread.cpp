/*
 * Runs one owned thread. start launches run() and marks it running under the mutex, and a second
 * start while running does nothing. stop clears running, sets stopRequested and calls dropPending
 * under the lock, then wakes the loop and joins it.
 */
#include "ZarvoOwnedThread.h"

#include <system_error>

bool ZarvoOwnedThread::start()
{
    std::lock_guard<std::mutex> lock (mutex);
    if (running)
        return true;
    stopRequested = false;
    try
    {
        thread = std::thread ([this] {
            // Set on the new thread as well, so isOwnThread already holds for run()'s first lines,
            // before start stores the id.
            threadId = std::this_thread::get_id();
            run();
        });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    threadId = thread.get_id();
    running = true;
    return true;
}

void ZarvoOwnedThread::stop()
{
    std::thread joining;
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (! running)
            return;
        running = false;
        stopRequested = true;
        dropPending();
        // The thread is moved out under the lock and joined after it, because run() needs the
        // mutex to see stopRequested and return.
        joining = std::move (thread);
    }
    wake.notify_all();
    if (joining.joinable())
        joining.join();
    threadId = std::thread::id();
}

bool ZarvoOwnedThread::isRunning() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return running;
}
