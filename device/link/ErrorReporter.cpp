#include "ErrorReporter.h"

void ErrorReporter::addError (std::string text)
{
    std::lock_guard<std::mutex> lock (errorMutex);
    if (errorObserver)
        errorObserver (text);
    errors.push_back (std::move (text));
}

void ErrorReporter::setErrorObserver (std::function<void (const std::string&)> observer)
{
    std::lock_guard<std::mutex> lock (errorMutex);
    errorObserver = std::move (observer);
}

void ErrorReporter::clearErrors()
{
    std::lock_guard<std::mutex> lock (errorMutex);
    errors.clear();
}

std::string ErrorReporter::getLastError() const
{
    std::lock_guard<std::mutex> lock (errorMutex);
    return errors.empty() ? std::string ("No errors") : errors.back();
}

void ErrorReporter::getErrors (std::vector<std::string>& out) const
{
    std::lock_guard<std::mutex> lock (errorMutex);
    out = errors;
}
