// Norvane::stlutils checked number readers: the std::stoi family's behaviour (leading blanks and a
// sign accepted, reading stops at the first character that does not belong to the number, the
// count of characters read is given back through `pos`) with two differences that stored files and
// messages rely on:
// - the texts of the exceptions are fixed ("invalid stoi argument", "stoi argument out of range",
//   "invalid stof argument", "stof argument out of range", ... after the standard function's name),
//   whatever the standard library says;
// - numbers are read in the C locale, whatever the process locale is.
// Thread-safe; they allocate nothing except for the exception on failure.
// FixedText is the writing twin: printf's "%f" (fixed notation, six decimals; "nan", "-nan", "inf",
// "-inf" for the special values) in the C locale, whatever the process locale is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Norvane::stlutils {

int StoI(std::string_view text, std::size_t* pos = nullptr, int base = 10);
long StoL(std::string_view text, std::size_t* pos = nullptr, int base = 10);
long long StoLL(std::string_view text, std::size_t* pos = nullptr, int base = 10);
unsigned long StoUL(std::string_view text, std::size_t* pos = nullptr, int base = 10);
unsigned long long StoULL(std::string_view text, std::size_t* pos = nullptr, int base = 10);
float StoF(std::string_view text, std::size_t* pos = nullptr);
double StoD(std::string_view text, std::size_t* pos = nullptr);

std::string FixedText(double value);

} // namespace Norvane::stlutils
