// ArithmeticExpression: evaluates a one-line arithmetic and logical expression to a double, with
// named constants taken from a table.
//
// XML attributes use it wherever a number may be written as an expression over the constants that
// the file or the product declares. It is a recursive-descent evaluator that reads the text
// directly (no tokens, no tree). Precedence, loosest first, every binary level left-associative
// and always evaluating both operands:
//   or ||   and &&   == != eq ne   < <= > >= lt le gt ge   + -
//   * / % \ (floored quotient) ^ (power) m (minimum) M (maximum)
//   unary ! - +   numbers, ( ... ), count(...), constant names (also written ${name})
// Truth values are 1 and 0; any non-zero value is true. Only the space character is a blank, and it
// is skipped everywhere, also inside numbers ("1 000") and multi-character operators ("a n d").
// Arithmetic faults are not errors (division by zero gives an infinity or a NaN).
//
// Errors throw Norvane::CException with a message followed by " in expression:", the expression
// and a caret line pointing at the position where reading stopped.
//
// Threading: re-entrant; all state lives in one call. The tables are only read.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Norvane {

class ArithmeticExpression
{
public:
    using Constants = std::map<std::string, double>;
    using HashConstants = std::unordered_map<std::string, double>;

    static double Evaluate(std::string_view text, const Constants& constants);
    static double Evaluate(std::string_view text, const HashConstants& constants);

    // The constant name at the start of `text` and the position just after it. The name ends before
    // the first of ` ()*/\%+-<>=!&|${`; a text starting with "${" gives the name inside the braces
    // and the position after the "}"; a "$" or "{" met later inside a name runs on past the next "}".
    static std::pair<std::string_view, size_t> ReadConstantName(std::string_view text);

    // message + " in expression:\n" + text + "\n" + `position` blanks + "^\n".
    static std::string FormatError(std::string_view message, std::string_view text, size_t position);
};

} // namespace Norvane
