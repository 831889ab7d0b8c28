#include "jucenorvanelib/src/Utils/ForSource.h"

#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "basictools/stlutils/StlUtils.h"
#include "jucenorvanelib/src/Utils/BasicShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace Norvane::JuceNorvaneLib {

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();

bool IsSingleLetter(const std::string& text)
{
    return text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]));
}

bool IsNumericItem(const std::string& item)
{
    for (const char c : item)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            return false;
    return true;
}

int64_t CountOf(int64_t from, int64_t to, int step)
{
    return std::llabs(to - from) / step + 1;
}

} // namespace

std::vector<ForSource> ExpandForNode(const xml_tools::Node& forElement, BasicShared& shared)
{
    const DoubleConstants& doubles = shared.GetDoubleConstants();
    std::vector<ForSource> sources;
    int64_t previousCount = 0;
    for (int k = 1;; ++k)
    {
        const std::string suffix = k == 1 ? std::string() : std::to_string(k);
        const std::string srcName = "src" + suffix;
        const std::string fromName = "from" + suffix;
        const std::string toName = "to" + suffix;
        const std::string inName = "in" + suffix;
        const xml_tools::Attribute* src = GetAttribute(srcName, &forElement, nullptr);
        if (!src)
            break;

        ForSource source;
        source.mName.assign(src->value(), src->value_size());
        const bool hasFrom = GetAttribute(fromName, &forElement, nullptr) != nullptr;
        const bool hasTo = GetAttribute(toName, &forElement, nullptr) != nullptr;
        int64_t count = 0;
        if (GetAttribute(inName, &forElement, nullptr))
        {
            if (hasFrom || hasTo)
                NORVANE_THROW("<for>: " + srcName + " can't have both '" + inName + "' and '" + fromName + "'/'" +
                              toName + "' for the same src.");
            const std::string list = shared.ResolveValue(shared.GetRequiredAttribute(inName, &forElement, nullptr, ""));
            stlutils::Split(list, source.mItems, ",", false);
            if (source.mItems.empty())
                NORVANE_THROW("<for>: " + srcName + " has no values in '" + inName + "'.");
            source.mFrom = source.mItems.front();
            source.mTo = source.mItems.back();
            source.mNumeric = true;
            for (const std::string& item : source.mItems)
                source.mNumeric = source.mNumeric && IsNumericItem(item);
            count = static_cast<int64_t>(source.mItems.size());
        }
        else
        {
            if (!hasFrom || !hasTo)
                NORVANE_THROW("<for>: " + srcName + " needs '" + fromName + "' and '" + toName + "', or '" + inName +
                              "'.");
            source.mInclusive = GetBoolAttribute("inclusive", &forElement, nullptr, true, doubles);
            const std::string incName = "inc" + suffix;
            source.mStep = GetBoundedAttribute<int>(incName, &forElement, nullptr, 1, doubles, kIntMax);
            // A step below 1 would divide by zero in the count or never reach the end.
            if (source.mStep < 1)
                NORVANE_THROW("<for>: " + srcName + " needs '" + incName + "' of at least 1 (" +
                              std::to_string(source.mStep) + ").");
            const std::string fromText = GetStringAttribute(fromName, &forElement, nullptr, "");
            const std::string toText = GetStringAttribute(toName, &forElement, nullptr, "");
            if (IsSingleLetter(fromText) && IsSingleLetter(toText))
            {
                const char from = fromText[0];
                const char to = std::islower(static_cast<unsigned char>(from))
                                    ? static_cast<char>(std::tolower(static_cast<unsigned char>(toText[0])))
                                    : static_cast<char>(std::toupper(static_cast<unsigned char>(toText[0])));
                source.mFrom.assign(1, from);
                source.mTo.assign(1, to);
                source.mDescending = to < from;
                count = CountOf(from, to, source.mStep);
            }
            else
            {
                const int from = GetBoundedAttribute<int>(fromName, &forElement, nullptr, 0, doubles, kIntMax);
                const int to = GetBoundedAttribute<int>(toName, &forElement, nullptr, 0, doubles, kIntMax);
                source.mFrom = std::to_string(from);
                source.mTo = std::to_string(to);
                source.mDescending = to < from;
                source.mNumeric = true;
                count = CountOf(from, to, source.mStep);
            }
        }

        if (previousCount >= 1 && count != previousCount)
            NORVANE_THROW("<for>: All src must have the same number of values (" + std::to_string(count) +
                          " values for " + source.mName + " conflicts with " + std::to_string(previousCount) +
                          " for previous srcs.");
        previousCount = count;
        sources.push_back(std::move(source));
    }

    if (sources.empty())
        NORVANE_THROW("<for>: requires at least one src.");

    if (const xml_tools::Attribute* index = GetAttribute("index", &forElement, nullptr))
    {
        ForSource counter;
        counter.mName = shared.SubstituteConstants(std::string(index->value(), index->value_size()));
        counter.mFrom = "1";
        counter.mTo = std::to_string(previousCount);
        counter.mNumeric = true;
        sources.push_back(std::move(counter));
    }
    return sources;
}

bool ForSource::Next(BasicShared& shared, bool publishDoubles)
{
    const bool isList = !mItems.empty();
    const bool publishDouble = publishDoubles && mNumeric;

    if (mCurrent.empty())
    {
        mCurrent = mFrom;
        mPosition = 0;
        shared.AddStringConstant(mName, mCurrent, false);
        if (publishDouble)
            shared.AddDoubleConstant(mName, stlutils::StoD(mCurrent), false);
    }
    else if (isList)
    {
        if (++mPosition >= mItems.size())
        {
            Finish(shared, publishDoubles);
            return false;
        }
        mCurrent = mItems[mPosition];
        shared.SetStringConstant(mName, mCurrent);
        // Later items keep only their integer part, as the first one does not.
        if (publishDouble)
            shared.SetDoubleConstant(mName, stlutils::StoI(mCurrent));
    }
    else
    {
        if (mCurrent == mTo)
        {
            Finish(shared, publishDoubles);
            return false;
        }
        if (mNumeric)
        {
            const int64_t value = stlutils::StoLL(mCurrent) + (mDescending ? -int64_t(mStep) : int64_t(mStep));
            const int64_t to = stlutils::StoLL(mTo);
            if (mDescending ? value < to : value > to)
            {
                Finish(shared, publishDoubles);
                return false;
            }
            mCurrent = std::to_string(value);
            if (publishDouble)
                shared.SetDoubleConstant(mName, static_cast<double>(value));
        }
        else
        {
            const int letter = mCurrent[0] + (mDescending ? -mStep : mStep);
            if (mDescending ? letter < mTo[0] : letter > mTo[0])
            {
                Finish(shared, publishDoubles);
                return false;
            }
            mCurrent.assign(1, static_cast<char>(letter));
        }
        shared.SetStringConstant(mName, mCurrent);
    }

    if (!isList && !mInclusive && mCurrent == mTo)
    {
        Finish(shared, publishDoubles);
        return false;
    }
    return true;
}

void ForSource::Finish(BasicShared& shared, bool publishDoubles) const
{
    shared.RemoveStringConstant(mName);
    if (publishDoubles && mNumeric)
        shared.RemoveDoubleConstant(mName);
}

} // namespace Norvane::JuceNorvaneLib
