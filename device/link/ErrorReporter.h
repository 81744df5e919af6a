#pragma once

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

private:
    std::vector<std::string> errors;
    mutable std::mutex errorMutex;
};
