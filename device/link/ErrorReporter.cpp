/*
 * Losses and the connection's own texts share one list and one mutex, each entry flagged by kind.
 * Each clear removes one kind with erase-remove, which keeps the rest in their original order. The
 * observer hears each text before it is stored.
 */
#include "ErrorReporter.h"

#include <algorithm>

void ErrorReporter::add (std::string text, bool loss)
{
    std::lock_guard<std::mutex> lock (errorMutex);
    // The observer is called before the text is moved into the list, while the lock is held, so it
    // sees texts in the order they are stored.
    if (errorObserver)
        errorObserver (text);
    errors.push_back ({ std::move (text), loss });
}

void ErrorReporter::addError (std::string text) { add (std::move (text), false); }

void ErrorReporter::addLoss (std::string text) { add (std::move (text), true); }

void ErrorReporter::setErrorObserver (std::function<void (const std::string&)> observer)
{
    std::lock_guard<std::mutex> lock (errorMutex);
    errorObserver = std::move (observer);
}

void ErrorReporter::clearErrors()
{
    std::lock_guard<std::mutex> lock (errorMutex);
    // Only entries with loss false go; losses stay in place.
    errors.erase (std::remove_if (errors.begin(), errors.end(), [] (const Entry& e) { return ! e.loss; }), errors.end());
}

void ErrorReporter::errorsSeen()
{
    std::lock_guard<std::mutex> lock (errorMutex);
    errors.erase (std::remove_if (errors.begin(), errors.end(), [] (const Entry& e) { return e.loss; }), errors.end());
}

std::string ErrorReporter::getLastError() const
{
    std::lock_guard<std::mutex> lock (errorMutex);
    // The newest entry of either kind; a loss counts too.
    return errors.empty() ? std::string ("No errors") : errors.back().text;
}

void ErrorReporter::getErrors (std::vector<std::string>& out) const
{
    std::lock_guard<std::mutex> lock (errorMutex);
    out.clear();
    for (const auto& e : errors)
        out.push_back (e.text);
}
