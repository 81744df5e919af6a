#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The error texts of failed requests, oldest first. Two kinds: the connection's own texts, which
// a new connection attempt or the device's goodbye clears, and losses, which name what the user
// lost (an edit, a choice, a command, by pattern, part and field) and stay until the user has
// seen them (errorsSeen), whatever happens to the connection meanwhile.
// Every operation is safe from any thread.
class ErrorReporter
{
public:
    virtual ~ErrorReporter() = default;

    void addError (std::string text);
    void addLoss (std::string text);
    // Clears the connection's texts; losses stay.
    void clearErrors();
    // The user has read the list: the losses in it go too.
    void errorsSeen();
    // The newest text, or "No errors".
    std::string getLastError() const;
    // Replaces the contents of out with a copy of every text, in order.
    void getErrors (std::vector<std::string>& out) const;
    // Called with every text as it is added, under the list's lock (it must not call back), also
    // for texts a clear removes before anyone reads them: for harnesses that check that every
    // failure says so.
    void setErrorObserver (std::function<void (const std::string&)> observer);

private:
    struct Entry
    {
        std::string text;
        bool loss = false;
    };
    void add (std::string text, bool loss);

    std::vector<Entry> errors;
    std::function<void (const std::string&)> errorObserver;
    mutable std::mutex errorMutex;
};
