#include "basictools/math/ArithmeticExpression.h"

#include "basictools/stlutils/CException.h"

#include <algorithm>
#include <cmath>

namespace Norvane {

namespace {

constexpr std::string_view kNameStopCharacters = " ()*/\\%+-<>=!&|${";

double Truth(bool condition)
{
    return condition ? 1.0 : 0.0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One evaluation: the text, the cursor and the table. Each precedence level is one routine that
// reads its operands from the next tighter level.
template <typename Table>
class Evaluator
{
public:
    Evaluator(std::string_view text, const Table& constants)
        : mText(text)
        , mConstants(constants)
    {
    }

    double Run()
    {
        SkipBlanks();
        const double value = ParseOr();
        if (!AtEnd())
            Fail("Unknown character or missing operator");
        return value;
    }

private:
    bool AtEnd() const { return mPosition >= mText.size(); }
    // The current character; '\0' at the end (no operator or operand starts with it).
    char Peek() const { return AtEnd() ? '\0' : mText[mPosition]; }

    void SkipBlanks()
    {
        while (!AtEnd() && mText[mPosition] == ' ')
            ++mPosition;
    }

    // Consumes the current character and the blanks after it.
    void Advance()
    {
        ++mPosition;
        SkipBlanks();
    }

    [[noreturn]] void Fail(std::string_view message) const
    {
        NORVANE_THROW(ArithmeticExpression::FormatError(message, mText, mPosition));
    }

    // Reads the remaining characters of a multi-character operator whose first character, at
    // `start`, was just consumed.
    void ExpectOperator(size_t start, std::string_view op)
    {
        for (size_t i = 1; i < op.size(); ++i)
        {
            if (Peek() != op[i])
            {
                Fail("Unknown operator '" + std::string(mText.substr(start, mPosition - start)) + "', did you mean '" +
                     std::string(op) + "' ?");
            }
            Advance();
        }
    }

    // After "l" or "g": "t" or "e" must follow.
    char ExpectLetterComparison(char first)
    {
        Advance();
        const char second = Peek();
        if (second == 't' || second == 'e')
        {
            Advance();
            return second;
        }
        std::string read(1, first);
        if (!AtEnd())
            read += second;
        Fail("Unknown operator '" + read + "', did you mean " + (first == 'l' ? "'lt' or 'le'" : "'gt' or 'ge'") +
             " ?");
    }

    double ParseOr()
    {
        double value = ParseAnd();
        for (;;)
        {
            const char c = Peek();
            const size_t start = mPosition;
            if (c == 'o')
            {
                Advance();
                ExpectOperator(start, "or");
            }
            else if (c == '|')
            {
                Advance();
                ExpectOperator(start, "||");
            }
            else
            {
                return value;
            }
            const double right = ParseAnd();
            value = Truth(value != 0.0 || right != 0.0);
        }
    }

    double ParseAnd()
    {
        double value = ParseEquality();
        for (;;)
        {
            const char c = Peek();
            const size_t start = mPosition;
            if (c == 'a')
            {
                Advance();
                ExpectOperator(start, "and");
            }
            else if (c == '&')
            {
                Advance();
                ExpectOperator(start, "&&");
            }
            else
            {
                return value;
            }
            const double right = ParseEquality();
            value = Truth(value != 0.0 && right != 0.0);
        }
    }

    double ParseEquality()
    {
        double value = ParseComparison();
        for (;;)
        {
            const char c = Peek();
            const size_t start = mPosition;
            bool equal = true;
            if (c == '=' || c == 'e')
            {
                Advance();
                ExpectOperator(start, c == '=' ? "==" : "eq");
            }
            else if (c == '!' || c == 'n')
            {
                Advance();
                ExpectOperator(start, c == '!' ? "!=" : "ne");
                equal = false;
            }
            else
            {
                return value;
            }
            const double right = ParseComparison();
            value = Truth(equal ? value == right : value != right);
        }
    }

    double ParseComparison()
    {
        double value = ParseAdditive();
        for (;;)
        {
            const char c = Peek();
            bool less = false;
            bool orEqual = false;
            if (c == '<' || c == '>')
            {
                less = c == '<';
                Advance();
                if (Peek() == '=')
                {
                    Advance();
                    orEqual = true;
                }
            }
            else if (c == 'l' || c == 'g')
            {
                less = c == 'l';
                orEqual = ExpectLetterComparison(c) == 'e';
            }
            else
            {
                return value;
            }
            const double right = ParseAdditive();
            if (less)
                value = Truth(orEqual ? value <= right : value < right);
            else
                value = Truth(orEqual ? value >= right : value > right);
        }
    }

    double ParseAdditive()
    {
        double value = ParseMultiplicative();
        for (;;)
        {
            const char c = Peek();
            if (c != '+' && c != '-')
                return value;
            Advance();
            const double right = ParseMultiplicative();
            value = c == '+' ? value + right : value - right;
        }
    }

    double ParseMultiplicative()
    {
        double value = ParseUnary();
        for (;;)
        {
            const char c = Peek();
            switch (c)
            {
            case '*':
            case '/':
            case '%':
            case '\\':
            case '^':
            case 'm':
            case 'M':
                break;
            default:
                return value;
            }
            Advance();
            const double right = ParseUnary();
            switch (c)
            {
            case '*': value = value * right; break;
            case '/': value = value / right; break;
            case '%': value = std::fmod(value, right); break;
            case '\\': value = std::floor(value / right); break;
            case '^': value = std::pow(value, right); break;
            case 'm': value = std::min(value, right); break;
            default: value = std::max(value, right); break;
            }
        }
    }

    double ParseUnary()
    {
        SkipBlanks();
        switch (Peek())
        {
        case '!':
            Advance();
            return Truth(ParseUnary() == 0.0);
        case '-':
            Advance();
            return -ParseUnary();
        case '+':
            Advance();
            return ParseUnary();
        default:
            return ParsePrimary();
        }
    }

    double ParsePrimary()
    {
        SkipBlanks();
        if (AtEnd())
            Fail("Unexpected end");

        const char c = Peek();
        if (c == '(')
        {
            Advance();
            const double value = ParseOr();
            if (Peek() != ')')
                Fail("Mismatched parentheses");
            Advance();
            return value;
        }
        if (IsDigit(c) || c == '.')
            return ParseNumber();

        constexpr std::string_view kCount = "count(";
        if (mText.substr(mPosition, kCount.size()) == kCount)
            return ParseCount(kCount.size());

        return ParseConstant();
    }

    // Decimal digits with an optional fraction; blanks may stand between the digits.
    double ParseNumber()
    {
        double value = 0.0;
        for (SkipBlanks(); IsDigit(Peek()); SkipBlanks())
        {
            value = value * 10.0 + (Peek() - '0');
            ++mPosition;
        }
        if (Peek() == '.')
        {
            ++mPosition;
            double weight = 0.1;
            for (SkipBlanks(); IsDigit(Peek()); SkipBlanks())
            {
                value += (Peek() - '0') * weight;
                weight /= 10.0;
                ++mPosition;
            }
        }
        return value;
    }

    // count(a, b, c): the number of comma-separated items up to the next ")", not evaluated.
    double ParseCount(size_t keywordLength)
    {
        mPosition += keywordLength;
        const size_t close = mText.find(')', mPosition);
        if (close == std::string_view::npos)
            Fail("Mismatched parentheses for count().");

        const std::string_view items = mText.substr(mPosition, close - mPosition);
        double count = 0.0;
        if (items.find_first_not_of(' ') != std::string_view::npos)
        {
            count = 1.0;
            for (char item : items)
                if (item == ',')
                    count += 1.0;
        }
        mPosition = close;
        Advance();
        return count;
    }

    double ParseConstant()
    {
        const auto [name, length] = ArithmeticExpression::ReadConstantName(mText.substr(mPosition));
        if (name.empty())
            Fail("Missing operand");
        mPosition += length;
        const auto found = mConstants.find(std::string(name));
        if (found == mConstants.end())
            Fail("Unknown constant: " + std::string(name));
        SkipBlanks();
        return found->second;
    }

    std::string_view mText;
    const Table& mConstants;
    size_t mPosition = 0;
};

} // namespace

double ArithmeticExpression::Evaluate(std::string_view text, const Constants& constants)
{
    return Evaluator<Constants>(text, constants).Run();
}

double ArithmeticExpression::Evaluate(std::string_view text, const HashConstants& constants)
{
    return Evaluator<HashConstants>(text, constants).Run();
}

std::pair<std::string_view, size_t> ArithmeticExpression::ReadConstantName(std::string_view text)
{
    if (text.substr(0, 2) == "${")
    {
        const size_t close = text.find('}', 2);
        if (close == std::string_view::npos)
            return {text.substr(2), text.size()};
        return {text.substr(2, close - 2), close + 1};
    }

    size_t end = 0;
    while (end < text.size())
    {
        const char c = text[end];
        if (end > 0 && (c == '$' || c == '{'))
        {
            // A reference inside a name belongs to the name up to its closing brace.
            const size_t close = text.find('}', end);
            end = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        if (kNameStopCharacters.find(c) != std::string_view::npos)
            break;
        ++end;
    }
    return {text.substr(0, end), end};
}

std::string ArithmeticExpression::FormatError(std::string_view message, std::string_view text, size_t position)
{
    std::string result(message);
    result += " in expression:\n";
    result += text;
    result += '\n';
    result.append(position, ' ');
    result += "^\n";
    return result;
}

} // namespace Norvane
