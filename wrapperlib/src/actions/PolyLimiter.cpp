#include "wrapperlib/src/actions/PolyLimiter.h"

#include "basictools/log/CLog.h"
#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ItemList.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ReservedParams.h"
#include "wrapperlib/src/actions/IParamActionHost.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace Norvane::WrapperLib {

namespace XMLUtils = JuceNorvaneLib::XMLUtils;
using JuceNorvaneLib::DeclarativeUI::SShared;

namespace {

constexpr uint32_t kMaxSlot = 2;

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The number of voices that one value of a voice parameter stands for.
int32_t VoicesOfValue(const std::string& name, int32_t processorValue)
{
    const std::string lowered = Lowered(name);
    if (lowered.find("mono") != std::string::npos || lowered.find("legato") != std::string::npos)
        return 1;
    const size_t digit = name.find_first_of("0123456789");
    if (digit != std::string::npos)
    {
        int32_t voices = 0;
        const auto result = std::from_chars(name.data() + digit, name.data() + name.size(), voices);
        return result.ec == std::errc() ? voices : std::numeric_limits<int32_t>::max();
    }
    return processorValue + 1;
}

// The last index whose entry is at most `count`, searching from the end; 0 when none fits.
size_t LargestFittingIndex(const std::vector<int32_t>& voices, int32_t count)
{
    for (size_t i = voices.size(); i-- > 0;)
        if (voices[i] <= count)
            return i;
    return 0;
}

// Reads a numeric attribute of an "instrument" or "param" element by the single/multi rule: the
// "_single"/"_multi" pair when given (both or neither), else the plain attribute for both modes.
template <typename T>
std::pair<T, T> ReadSingleMulti(const std::string& name, const xml_tools::Node& element, const SShared& shared,
                                const std::string& instrumentName, bool required, const std::string& context)
{
    const std::string singleName = name + "_single";
    const std::string multiName = name + "_multi";
    const bool hasSingle = element.first_attribute(singleName.c_str()) != nullptr;
    const bool hasMulti = element.first_attribute(multiName.c_str()) != nullptr;
    if (hasSingle != hasMulti)
    {
        const std::string& missing = hasSingle ? multiName : singleName;
        const std::string& present = hasSingle ? singleName : multiName;
        NORVANE_THROW("PolyLimiter: " + instrumentName + ": " + missing + " required if you have " + present);
    }
    const auto& constants = shared.GetDoubleConstants();
    if (hasSingle)
    {
        if constexpr (std::is_same_v<T, float>)
            return {XMLUtils::GetRequiredBoundedAttribute<float>(singleName, &element, nullptr, constants, context,
                                                                 std::numeric_limits<float>::max()),
                    XMLUtils::GetRequiredBoundedAttribute<float>(multiName, &element, nullptr, constants, context,
                                                                 std::numeric_limits<float>::max())};
        else
            return {XMLUtils::GetBoundedAttribute<int>(singleName, &element, nullptr, 0, constants,
                                                       std::numeric_limits<int>::max()),
                    XMLUtils::GetBoundedAttribute<int>(multiName, &element, nullptr, 0, constants,
                                                       std::numeric_limits<int>::max())};
    }
    T value{};
    if constexpr (std::is_same_v<T, float>)
        value = required ? XMLUtils::GetRequiredBoundedAttribute<float>(name, &element, nullptr, constants, context,
                                                                        std::numeric_limits<float>::max())
                         : XMLUtils::GetBoundedAttribute<float>(name, &element, nullptr, 0.0f, constants,
                                                                std::numeric_limits<float>::max());
    else
        value =
            XMLUtils::GetBoundedAttribute<int>(name, &element, nullptr, 0, constants, std::numeric_limits<int>::max());
    return {value, value};
}

} // namespace

std::unique_ptr<PolyLimiter> PolyLimiter::Create(xml_tools::Node& element, uint32_t fileSlot, IParamActionHost& host,
                                                 SShared& shared)
{
    const std::string tag(element.name(), element.name_size());
    const auto& constants = shared.GetDoubleConstants();
    const uint32_t slot =
        XMLUtils::GetBoundedAttribute<unsigned>("slot_id", &element, nullptr, fileSlot, constants, 4294967295u);
    if (slot > kMaxSlot)
        NORVANE_THROW("PolyLimiter: slot_id " + std::to_string(slot) + " is not a processor slot (0 to 2)");
    const std::string displayName = shared.GetStringAttribute("poly_display_param", &element, nullptr, "");

    std::map<uint32_t, std::pair<InstrumentLimits, InstrumentLimits>> limitsByInstrument;
    for (xml_tools::Node* child = XMLUtils::FirstChildNamed(element, "instrument"); child != nullptr;
         child = child->next_sibling("instrument"))
    {
        const std::string name = shared.GetRequiredAttribute("name", child, nullptr, tag);
        const int index = JuceNorvaneLib::InstrumentTable::IndexOfDisplayName(name);
        if (index <= 0)
            NORVANE_THROW(tag + ": Unknown instrument \"" + name + "\".");

        auto& [single, multi] = limitsByInstrument[static_cast<uint32_t>(index)];
        auto text = [&](const char* attribute) {
            return shared.GetStringAttribute(attribute, child, nullptr, "");
        };
        single.mPolyParam = text("poly_param");
        single.mPolyOnParam = text("poly_on_param");
        single.mPolyOnInverted = false;
        if (single.mPolyOnParam.empty())
        {
            single.mPolyOnParam = text("poly_off_param");
            single.mPolyOnInverted = !single.mPolyOnParam.empty();
        }
        single.mUnisonParam = text("unison_param");
        single.mUnisonOnParam = text("unison_on_param");
        single.mOutputPolyParam = text("output_poly_param");

        multi.mPolyParam = single.mPolyParam;
        multi.mPolyOnParam = single.mPolyOnParam;
        multi.mPolyOnInverted = single.mPolyOnInverted;
        multi.mUnisonParam = single.mUnisonParam;
        multi.mUnisonOnParam = single.mUnisonOnParam;
        multi.mOutputPolyParam = single.mOutputPolyParam;
        multi.mForcedParams = single.mForcedParams;

        std::tie(single.mMaxVoices, multi.mMaxVoices) =
            ReadSingleMulti<int>("max_voices", *child, shared, name, false, tag);
        std::tie(single.mBudget, multi.mBudget) = ReadSingleMulti<int>("budget", *child, shared, name, false, tag);
        std::tie(single.mMaxAllowedCpu, multi.mMaxAllowedCpu) =
            ReadSingleMulti<float>("max_allowed_cpu", *child, shared, name, false, tag);

        for (xml_tools::Node* param = XMLUtils::FirstChildNamed(*child, "param"); param != nullptr;
             param = param->next_sibling("param"))
        {
            const std::string paramName = shared.GetRequiredAttribute("name", param, nullptr, tag);
            const auto [singleValue, multiValue] =
                ReadSingleMulti<float>("scaled_value", *param, shared, name, true, tag);
            single.mForcedParams.push_back({paramName, singleValue});
            multi.mForcedParams.push_back({paramName, multiValue});
        }
    }

    std::unique_ptr<PolyLimiter> limiter(new PolyLimiter(slot, host));
    limiter->mLimitsByInstrument = std::move(limitsByInstrument);
    limiter->mOrigin = host.TakePrivateOrigin();
    limiter->mDisplay = limiter->ResolveVoiceParam(displayName, 0, false, false);
    return limiter;
}

PolyLimiter::PolyLimiter(uint32_t slot, IParamActionHost& host)
    : mSlot(slot)
    , mDisplay{kNoParamId, {}}
    , mHost(host)
    , mPolyId(kNoParamId)
    , mUnisonId(kNoParamId)
    , mUnisonOnId(kNoParamId)
    , mPolyOnId(kNoParamId)
    , mOutputPoly{kNoParamId, {}}
{
}

PolyLimiter::~PolyLimiter() = default;

std::optional<float> PolyLimiter::GetLimitedValue(uint32_t paramId) const
{
    if (paramId == kNoParamId)
        return std::nullopt;
    if (paramId == mPolyId.load(std::memory_order_acquire))
        return mLimitedPoly.load(std::memory_order_acquire);
    if (paramId == mUnisonId.load(std::memory_order_acquire))
        return mLimitedUnison.load(std::memory_order_acquire);
    if (paramId == mUnisonOnId.load(std::memory_order_acquire))
        return mLimitedUnisonOn.load(std::memory_order_acquire);
    return std::nullopt;
}

PolyLimiter::VoiceParam PolyLimiter::ResolveVoiceParam(const std::string& name, uint32_t slot, bool internalOnly,
                                                       bool listen)
{
    VoiceParam result{kNoParamId, {}};
    if (name.empty())
        return result;
    const int32_t instrumentId = static_cast<int32_t>(mHost.GetParametersModifier().GetSlotInstrumentId(slot));
    const int32_t found = ParamIdResolver(slot, instrumentId)(name);
    if (found == -1)
        return result;
    const auto id = static_cast<uint32_t>(found);
    if (internalOnly && slot == 0 && !IsInternalParamId(id))
        NORVANE_THROW("PolyLimiter must be used with internal parameters only param:" + name);

    IParamManager& params = mHost.GetParamManager();
    const ParamDescriptor& descriptor = params.GetDescriptor(id);
    if (!descriptor.mHasItemList || descriptor.GetItemCount() == 0)
    {
        NORVANE_LOG_LOC("parameters", CLog::Error, "PolyLimiter : parameter ", name, " in slot ", slot,
                        " should be discrete");
        return result;
    }
    if (listen)
        params.AddParamListener(id, this);
    result.mId = id;
    const ItemList& items = *descriptor.mItemList;
    result.mVoices.reserve(items.mNames.size());
    for (size_t i = 0; i < items.mNames.size(); ++i)
        result.mVoices.push_back(VoicesOfValue(items.mNames[i], i < items.mValues.size() ? items.mValues[i] : 0));
    return result;
}

uint32_t PolyLimiter::ResolveSwitch(const std::string& name)
{
    if (name.empty())
        return kNoParamId;
    const int32_t instrumentId = static_cast<int32_t>(mHost.GetParametersModifier().GetSlotInstrumentId(mSlot));
    const int32_t found = ParamIdResolver(mSlot, instrumentId)(name);
    if (found == -1)
        return kNoParamId;
    mHost.GetParamManager().AddParamListener(static_cast<uint32_t>(found), this);
    return static_cast<uint32_t>(found);
}

void PolyLimiter::Release()
{
    IParamManager& params = mHost.GetParamManager();
    auto release = [&](uint32_t id) {
        if (id != kNoParamId)
            params.RemoveParamListener(id, this);
    };
    release(mPolyId.exchange(kNoParamId));
    release(mUnisonId.exchange(kNoParamId));
    release(mUnisonOnId.exchange(kNoParamId));
    release(std::exchange(mPolyOnId, kNoParamId));
    release(std::exchange(mOutputPoly.mId, kNoParamId));
    mPolyVoices.clear();
    mUnisonVoices.clear();
    mOutputPoly.mVoices.clear();
}

void PolyLimiter::SetInstrument(uint32_t instrumentIndex, bool multiPart)
{
    Release();
    mInstrumentIndex = instrumentIndex;
    if (instrumentIndex == 0)
        return;

    const auto entry = mLimitsByInstrument.find(instrumentIndex);
    if (entry != mLimitsByInstrument.end())
    {
        const InstrumentLimits& limits = multiPart ? entry->second.second : entry->second.first;
        VoiceParam poly = ResolveVoiceParam(limits.mPolyParam, mSlot, true, true);
        VoiceParam unison = ResolveVoiceParam(limits.mUnisonParam, mSlot, false, true);
        mPolyVoices = std::move(poly.mVoices);
        mUnisonVoices = std::move(unison.mVoices);
        mPolyOnId = ResolveSwitch(limits.mPolyOnParam);
        const uint32_t unisonOnId = ResolveSwitch(limits.mUnisonOnParam);
        mPolyOnInverted = limits.mPolyOnInverted;
        mOutputPoly = ResolveVoiceParam(limits.mOutputPolyParam, mSlot, false, true);
        mMaxVoices = limits.mMaxVoices;
        mUnisonOnId.store(unisonOnId, std::memory_order_release);
        mUnisonId.store(unison.mId, std::memory_order_release);
        mPolyId.store(poly.mId, std::memory_order_release);

        const int32_t instrumentId = static_cast<int32_t>(mHost.GetParametersModifier().GetSlotInstrumentId(mSlot));
        const ParamIdResolver resolve(mSlot, instrumentId);
        for (const ForcedParam& forced : limits.mForcedParams)
        {
            const int32_t found = resolve(forced.mName);
            if (found == -1)
                continue;
            const ParamDescriptor& descriptor = mHost.GetParamManager().GetDescriptor(static_cast<uint32_t>(found));
            float normalised = 0.0f;
            if (descriptor.mHasItemList)
            {
                const size_t count = descriptor.GetItemCount();
                normalised = count > 1 ? static_cast<float>(static_cast<int64_t>(forced.mScaledValue)) /
                                             static_cast<float>(count - 1)
                                       : 0.0f;
            }
            else
            {
                normalised = descriptor.mMapping.MapInverse(forced.mScaledValue);
            }
            Write(static_cast<uint32_t>(found), normalised);
        }
        if (limits.mBudget > 0)
            WriteReserved(ReservedInternalParam::kPolyBudget, static_cast<float>(limits.mBudget) * 0.001f);
        if (limits.mMaxAllowedCpu > 0.0f)
            WriteReserved(ReservedInternalParam::kPolyMaxAllowedCPU, std::min(limits.mMaxAllowedCpu, 100.0f) * 0.01f);
    }

    if (mPolyId.load(std::memory_order_relaxed) != kNoParamId)
        UpdateLimits(true);
    else
    {
        WriteReserved(ReservedInternalParam::kPolyLimiter, static_cast<float>(mMaxVoices) / 512.0f);
        if (mOutputPoly.mId == kNoParamId)
            UpdateDisplay(mMaxVoices);
    }
}

void PolyLimiter::UpdateLimits(bool resendPoly)
{
    const uint32_t polyId = mPolyId.load(std::memory_order_relaxed);
    if (polyId == kNoParamId)
        return;
    const float poly = ValueOf(polyId);
    int32_t requested = mPolyVoices[GetItemIndexOfValue(poly, mPolyVoices.size())];

    const uint32_t unisonOnId = mUnisonOnId.load(std::memory_order_relaxed);
    const bool unisonOn = unisonOnId == kNoParamId || ValueOf(unisonOnId) >= 0.5f;

    int32_t voicesPerNote = 1;
    const uint32_t unisonId = mUnisonId.load(std::memory_order_relaxed);
    if (unisonId != kNoParamId)
    {
        const float previousOn = mLimitedUnisonOn.load(std::memory_order_relaxed);
        const float previousUnison = mLimitedUnison.load(std::memory_order_relaxed);
        float limitedOn = unisonOn ? 1.0f : 0.0f;
        const float unison = ValueOf(unisonId);
        float limitedUnison = unison;
        if (unisonOn)
        {
            voicesPerNote = mUnisonVoices[GetItemIndexOfValue(unison, mUnisonVoices.size())];
            if (mMaxVoices > 0 && mMaxVoices < voicesPerNote)
            {
                if (mUnisonVoices.front() > mMaxVoices && unisonOnId != kNoParamId)
                {
                    // Even the smallest unison does not fit: unison goes off, one voice per note.
                    limitedOn = 0.0f;
                    voicesPerNote = 1;
                }
                else
                {
                    limitedUnison = GetValueOfItemIndex(LargestFittingIndex(mUnisonVoices, mMaxVoices),
                                                        mUnisonVoices.size());
                }
            }
        }
        mLimitedUnisonOn.store(limitedOn, std::memory_order_release);
        mLimitedUnison.store(limitedUnison, std::memory_order_release);
        if (limitedUnison != previousUnison)
            Resend(unisonId);
        if (unisonOnId != kNoParamId && limitedOn != previousOn)
            Resend(unisonOnId);
    }

    const float previousPoly = mLimitedPoly.load(std::memory_order_relaxed);
    float limitedPoly = poly;
    if (mMaxVoices > 0)
    {
        const int32_t allowed = voicesPerNote < mMaxVoices ? mMaxVoices / voicesPerNote : 1;
        if (requested > allowed)
        {
            const size_t index = allowed > 1 ? LargestFittingIndex(mPolyVoices, allowed) : 0;
            requested = mPolyVoices[index];
            limitedPoly = GetValueOfItemIndex(index, mPolyVoices.size());
        }
    }
    mLimitedPoly.store(limitedPoly, std::memory_order_release);
    if (resendPoly || limitedPoly != previousPoly)
        Resend(polyId);

    if (mOutputPoly.mId == kNoParamId)
        UpdateDisplay(requested);
}

void PolyLimiter::UpdateDisplay(int32_t voices)
{
    if (mDisplay.mId == kNoParamId)
        return;
    if (mPolyOnId != kNoParamId)
    {
        bool on = ValueOf(mPolyOnId) >= 0.5f;
        if (mPolyOnInverted)
            on = !on;
        if (!on)
            voices = 1;
    }
    const size_t index = LargestFittingIndex(mDisplay.mVoices, voices);
    const float target = GetValueOfItemIndex(index, mDisplay.mVoices.size());
    if (ValueOf(mDisplay.mId) != target)
        Write(mDisplay.mId, target);
}

void PolyLimiter::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    if (origin == mOrigin)
        return;
    if (mOutputPoly.mId != kNoParamId && paramId == mOutputPoly.mId)
    {
        const float normalised = value.IsFloat() ? value.GetFloat() : 0.0f;
        UpdateDisplay(mOutputPoly.mVoices[GetItemIndexOfValue(normalised, mOutputPoly.mVoices.size())]);
        return;
    }
    UpdateLimits(false);
}

float PolyLimiter::ValueOf(uint32_t paramId) const
{
    const ParamValue& value = mHost.GetParamManager().GetParamInterface(paramId).GetValue();
    return value.IsFloat() ? value.GetFloat() : 0.0f;
}

void PolyLimiter::Write(uint32_t paramId, float value)
{
    mHost.GetParamManager().SetParamValue(mOrigin, paramId, ParamValue(value));
}

void PolyLimiter::WriteReserved(size_t index, float value)
{
    if (const std::optional<uint32_t> id = mHost.GetParamManager().GetReservedInternalParamId(index, mSlot))
        Write(*id, value);
}

void PolyLimiter::Resend(uint32_t paramId)
{
    Write(paramId, ValueOf(paramId));
}

} // namespace Norvane::WrapperLib
