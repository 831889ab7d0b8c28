// Fuzz target of the arithmetic-expression parser (numbers written as expressions in XML
// attributes): the bytes as one expression over a small table of constants, evaluated with both
// kinds of table, which must agree (same value, or the same error message). Errors are
// CExceptions; anything else escaping, a crash or a sanitizer report is a fault.
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/CException.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const Norvane::ArithmeticExpression::Constants& OrderedConstants()
{
    static const Norvane::ArithmeticExpression::Constants constants = {
        {"WIDTH", 100.0}, {"HEIGHT", 40.0}, {"a", 2.0}, {"b", -3.5}, {"my var", 7.0}, {"size${n}", 4.0}, {"zero", 0.0}};
    return constants;
}

const Norvane::ArithmeticExpression::HashConstants& HashedConstants()
{
    static const Norvane::ArithmeticExpression::HashConstants constants(OrderedConstants().begin(),
                                                                        OrderedConstants().end());
    return constants;
}

// The value as text, or the error message; NaNs of any sign and payload compare equal.
std::string Outcome(std::string_view text, bool hashed)
{
    try
    {
        const double value = hashed ? Norvane::ArithmeticExpression::Evaluate(text, HashedConstants())
                                    : Norvane::ArithmeticExpression::Evaluate(text, OrderedConstants());
        return std::isnan(value) ? std::string("nan") : std::to_string(value);
    }
    catch (const Norvane::CException& error)
    {
        return std::string("error: ") + error.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (Outcome(text, false) != Outcome(text, true))
        std::abort();
    Norvane::ArithmeticExpression::ReadConstantName(text);
    return 0;
}
