// Norvane::CException: the exception type the system throws for its own errors.
//
// The message is built once as  message + "(" + location + ":" + line + ")"  and returned by what().
// Throw it by value with NORVANE_THROW(message), which passes the current source file and line.
#pragma once

#include <exception>
#include <string>

namespace Norvane {

class CException : public std::exception
{
public:
    CException(const std::string& message, const char* location, int line);
    ~CException() override = default;

    const char* what() const noexcept override { return mMessage.c_str(); }

private:
    std::string mMessage;
};

} // namespace Norvane

#define NORVANE_THROW(message) throw ::Norvane::CException((message), __FILE__, __LINE__)
