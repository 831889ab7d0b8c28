#include "basictools/stlutils/CException.h"

namespace Norvane {

CException::CException(const std::string& message, const char* location, int line)
    : mMessage(message + "(" + (location ? location : "") + ":" + std::to_string(line) + ")")
{
}

} // namespace Norvane
