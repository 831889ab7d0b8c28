#include "basictools/stlutils/CheckedNumbers.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <stdexcept>

namespace Norvane::stlutils {
namespace {

// strto* need a terminated string; numbers longer than the buffer are cut there, which only ever
// shortens an absurdly long digit run (and reports it out of range through its own digits).
class TerminatedCopy
{
public:
    explicit TerminatedCopy(std::string_view text)
    {
        mLength = text.size() < sizeof(mBuffer) - 1 ? text.size() : sizeof(mBuffer) - 1;
        text.copy(mBuffer, mLength);
        mBuffer[mLength] = '\0';
    }
    const char* c_str() const { return mBuffer; }

private:
    char mBuffer[512];
    std::size_t mLength = 0;
};

locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

[[noreturn]] void ThrowInvalid(const char* name)
{
    throw std::invalid_argument(std::string("invalid ") + name + " argument");
}

[[noreturn]] void ThrowRange(const char* name)
{
    throw std::out_of_range(std::string(name) + " argument out of range");
}

template <typename Result, typename Convert>
Result Read(const char* name, std::string_view text, std::size_t* pos, Convert convert)
{
    const TerminatedCopy copy(text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    const int savedErrno = errno;
    errno = 0;
    const auto value = convert(begin, &end);
    if (end == begin)
    {
        errno = savedErrno;
        ThrowInvalid(name);
    }
    if (errno == ERANGE)
    {
        errno = savedErrno;
        ThrowRange(name);
    }
    errno = savedErrno;
    if (pos != nullptr)
        *pos = static_cast<std::size_t>(end - begin);
    return static_cast<Result>(value);
}

} // namespace

int StoI(std::string_view text, std::size_t* pos, int base)
{
    std::size_t read = 0;
    const long value = Read<long>("stoi", text, &read,
                                  [base](const char* b, char** e) { return strtol_l(b, e, base, CLocale()); });
    if (value < INT_MIN || value > INT_MAX)
        ThrowRange("stoi");
    if (pos != nullptr)
        *pos = read;
    return static_cast<int>(value);
}

long StoL(std::string_view text, std::size_t* pos, int base)
{
    return Read<long>("stol", text, pos, [base](const char* b, char** e) { return strtol_l(b, e, base, CLocale()); });
}

long long StoLL(std::string_view text, std::size_t* pos, int base)
{
    return Read<long long>("stoll", text, pos,
                           [base](const char* b, char** e) { return strtoll_l(b, e, base, CLocale()); });
}

unsigned long StoUL(std::string_view text, std::size_t* pos, int base)
{
    return Read<unsigned long>("stoul", text, pos,
                               [base](const char* b, char** e) { return strtoul_l(b, e, base, CLocale()); });
}

unsigned long long StoULL(std::string_view text, std::size_t* pos, int base)
{
    return Read<unsigned long long>("stoull", text, pos,
                                    [base](const char* b, char** e) { return strtoull_l(b, e, base, CLocale()); });
}

float StoF(std::string_view text, std::size_t* pos)
{
    return Read<float>("stof", text, pos, [](const char* b, char** e) { return strtof_l(b, e, CLocale()); });
}

double StoD(std::string_view text, std::size_t* pos)
{
    return Read<double>("stod", text, pos, [](const char* b, char** e) { return strtod_l(b, e, CLocale()); });
}

std::string FixedText(double value)
{
    // std::to_chars writes "%f" digit for digit, sign of NaN included; the largest double needs
    // 309 digits before the point.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

} // namespace Norvane::stlutils
