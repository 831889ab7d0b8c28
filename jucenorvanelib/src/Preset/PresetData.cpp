#include "jucenorvanelib/src/Preset/PresetData.h"

#include "basictools/log/CLog.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace Norvane::JuceNorvaneLib {
namespace {

constexpr float kFloatTolerance = 0.00001f;

bool IsHostInstrument(int32_t instrument)
{
    return instrument == 1 || instrument == 50 || instrument == 60;
}

// A stream's default float format (six significant digits), always with a decimal point.
std::string FloatText(float value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

bool ChildListsDiffer(const std::vector<PresetDataId>& a, const std::vector<PresetDataId>& b)
{
    if (a.size() != b.size())
        return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return true;
    return false;
}

} // namespace

PresetData::PresetData(const PresetDataId& id) : mId(id)
{
}

bool PresetData::PresetDataDiffers(const PresetData& other) const
{
    if (mId != other.mId)
        return true;

    if (mFloatParams.size() != other.mFloatParams.size())
        return true;
    for (auto mine = mFloatParams.begin(), theirs = other.mFloatParams.begin(); mine != mFloatParams.end();
         ++mine, ++theirs)
    {
        if (mine->first != theirs->first || std::fabs(mine->second - theirs->second) >= kFloatTolerance)
        {
            CLog::Log("preset", CLog::Info, "Preset are different ", mine->first, " : ", FloatText(mine->second),
                      " =/= ", theirs->first, " : ", FloatText(theirs->second));
            return true;
        }
    }

    if (mStringParams.size() != other.mStringParams.size() || mStringParams != other.mStringParams)
        return true;
    if (ChildListsDiffer(mChildren, other.mChildren))
        return true;
    if (mGrandChildren.size() != other.mGrandChildren.size())
        return true;
    for (size_t i = 0; i < mGrandChildren.size(); ++i)
        if (ChildListsDiffer(mGrandChildren[i], other.mGrandChildren[i]))
            return true;
    return false;
}

bool PresetData::IsFullMulti() const
{
    return mId.mMode == PresetDataId::eMode_Multi && (mId.mInstrument == 1 || mId.mInstrument == 60) &&
           mId.mInstrumentPart1 != 0 && mId.mInstrumentPart2 != 0;
}

FilledPart PresetData::GetFirstFilledPart() const
{
    if (!IsHostInstrument(mId.mInstrument) || IsFullMulti())
        return {mId.mInstrument, 0};
    if (mId.mInstrumentPart1 != 0)
        return {mId.mInstrumentPart1, 1};
    if (mId.mInstrumentPart2 != 0)
        return {mId.mInstrumentPart2, 2};
    if (mChildren.size() >= 2)
    {
        if (mChildren[0].mInstrument != 0)
            return {mChildren[0].mInstrument, 1};
        if (mChildren[1].mInstrument != 0)
            return {mChildren[1].mInstrument, 2};
    }
    return {0, 0};
}

int PresetData::GetEffectiveInstrument() const
{
    if (mId.mMode != PresetDataId::eMode_Multi && IsHostInstrument(mId.mInstrument))
        return mChildren.size() >= 2 ? mChildren[0].mInstrument : 0;
    return mId.mInstrument;
}

const PresetDataId* PresetData::ChildOfPart(uint32_t part) const
{
    if (part <= mChildren.size())
        return &mChildren[part - 1];
    CLog::Log("preset", CLog::Info, "Cannot get instrument on slot ", part, " - only ", mChildren.size(),
              " slots availables");
    return nullptr;
}

int PresetData::GetPartKind(uint32_t part) const
{
    if (part == 0)
        return mId.mInstrument;
    const PresetDataId* child = ChildOfPart(part);
    return child ? child->mInstrument : 0;
}

std::vector<int> PresetData::GetInstruments() const
{
    std::vector<int> instruments{mId.mInstrument};
    for (const PresetDataId& child : mChildren)
        instruments.push_back(child.mInstrument);
    return instruments;
}

int PresetData::GetPartVariationIndex(uint32_t part) const
{
    if (part == 0)
        return mId.mVariationIndex;
    const PresetDataId* child = ChildOfPart(part);
    if (!child)
        return -1;
    return child->mVariationIndex < 0 ? 0 : child->mVariationIndex;
}

std::string PresetData::GetPartInstrumentVersion(uint32_t part) const
{
    if (part == 0)
        return mId.mInstrumentVersion;
    const PresetDataId* child = ChildOfPart(part);
    return child ? child->mInstrumentVersion : std::string();
}

stlutils::Version PresetData::GetPartVersionNumbers(uint32_t part) const
{
    std::string version = GetPartInstrumentVersion(part);
    if (version.empty())
        return {};
    while (std::count(version.begin(), version.end(), '.') > 2)
        version.erase(version.rfind('.'));
    return stlutils::ParseVersion(version);
}

} // namespace Norvane::JuceNorvaneLib
