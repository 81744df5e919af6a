#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The error texts of failed requests, oldest first, kept until the user asks for them.
// Every operation is safe from any thread.
class ErrorReporter
{
public:
    virtual ~ErrorReporter() = default;

    void addError (std::string text);
    void clearErrors();
    // The newest text, or "No errors".
    std::string getLastError() const;
    // Replaces the contents of out with a copy of every text, in order.
    void getErrors (std::vector<std::string>& out) const;
    // Called with every text as it is added, under the list's lock (it must not call back), also
    // for texts a clear removes before anyone reads them: for harnesses that check that every
    // failure says so.
    void setErrorObserver (std::function<void (const std::string&)> observer);

private:
    std::vector<std::string> errors;
    std::function<void (const std::string&)> errorObserver;
    mutable std::mutex errorMutex;
};
