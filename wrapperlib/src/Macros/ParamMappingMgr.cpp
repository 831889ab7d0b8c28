#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/Midi/IMidiAssignmentManager.h"
#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Undo/IUndoSystem.h"
#include "wrapperlib/src/GUI/IMacroContentPanel.h"
#include "wrapperlib/src/Macros/IParamSelector.h"
#include "wrapperlib/src/Midi/IOutputHWManager.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ReservedParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Norvane::WrapperLib {

namespace {

constexpr uint32_t kThisProduct = JuceNorvaneLib::InstrumentTable::kThisProduct;

// Calls `visit(localIndex, descriptor)` for every descriptor in order: host-visible, then internal.
template <typename Visit>
void ForEachDescriptor(const InstrumentParamDesc& descriptors, Visit&& visit)
{
    for (uint32_t i = 0; i < descriptors.mVstParamDescriptors.size(); ++i)
        visit(i, descriptors.mVstParamDescriptors[i]);
    for (uint32_t i = 0; i < descriptors.mInternalParamDescriptors.size(); ++i)
        visit(i | kInternalParamIdBit, descriptors.mInternalParamDescriptors[i]);
}

int32_t ToId(uint32_t slot, uint32_t localIndex)
{
    return static_cast<int32_t>(MakeVstParamId(slot, localIndex));
}

constexpr uint32_t kCompanionFlags = kMappingFlagAmount | kMappingFlagAmountEnv | kMappingFlagBaseValue |
                                     kMappingFlagTotalValue | kMappingFlagMinValue | kMappingFlagMaxValue;

bool IsFixedFamily(const std::string& name)
{
    return name == kGenericMappedFamily || name == kHardwareMappedFamily;
}

ParamValue Int32Data(int32_t value)
{
    uint8_t bytes[4];
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    return ParamValue(bytes, 4);
}

void ResizeWith(std::vector<int32_t>& list, size_t n)
{
    list.resize(n, -1);
}

} // namespace

// ----- Model helpers -----

std::string TrimTrailingDigits(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && text[end - 1] >= '0' && text[end - 1] <= '9')
        --end;
    return text.substr(0, end);
}

int64_t TrailingNumber(const std::string& text)
{
    const size_t start = TrimTrailingDigits(text).size();
    if (start == text.size())
        return -1;
    int64_t value = 0;
    for (size_t i = start; i < text.size() && value < (int64_t{1} << 40); ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

void MappingEnvelope::AddPointParam(int32_t paramId)
{
    const auto taken = static_cast<uint64_t>(mTakenParamCount);
    if (taken == 0)
        mPointCountParamId = paramId;
    else if (taken <= mExpectedPoints)
    {
        if (mXPointCount >= kMaxPoints)
            NORVANE_THROW("Too many x points in a mapping envelope (at most 32)");
        mXPointIds[mXPointCount++] = paramId;
    }
    else
    {
        if (mYPointCount >= kMaxPoints)
            NORVANE_THROW("Too many y points in a mapping envelope (at most 32)");
        mYPointIds[mYPointCount++] = paramId;
    }
    ++mTakenParamCount;
}

MappingSlotState::MappingSlotState()
    : mSources(8)
    , mReverseIndex(8)
{
    mSources.max_load_factor(1.0f);
    mReverseIndex.max_load_factor(1.0f);
}

// ----- Construction -----

ParamMappingMgr::ParamMappingMgr(IParamManager& controller, JuceNorvaneLib::MidiConfigManager* midiConfigManager,
                                 const InstrumentParamDescProxy& descriptorProxy)
    : mController(controller)
    , mMidiConfigManager(midiConfigManager)
    , mDescriptorProxy(descriptorProxy)
{
    mBaseValues.reserve(100);
    mDescriptorLookup = [](int32_t instrumentId) -> const InstrumentParamDesc* {
        return InstrumentParamDescArray::GetInstance()->FindOrNull(instrumentId);
    };
}

ParamMappingMgr::~ParamMappingMgr()
{
    // The engine side has stopped by now.
    delete mEngineView.exchange(nullptr);
    for (MappingEngineView* view : mRetiredViews)
        delete view;
}

void ParamMappingMgr::SetDescriptorLookup(ParamMappingInstrumentData::DescriptorLookup lookup)
{
    mDescriptorLookup = std::move(lookup);
}

const InstrumentParamDesc* ParamMappingMgr::FindDescriptors(int32_t instrumentId) const
{
    return mDescriptorLookup ? mDescriptorLookup(instrumentId) : nullptr;
}

uint32_t ParamMappingMgr::MacroCount(uint32_t slot) const
{
    const ParamInterface* macroEdited = mController.GetOptionalReservedParamInterface(OptionalReservedParam::kMacroEdited, slot);
    return macroEdited != nullptr ? static_cast<uint32_t>(macroEdited->GetNbDiscreteValues()) : 0;
}

std::optional<uint32_t> ParamMappingMgr::ReservedId(size_t optionalIndex) const
{
    return mController.GetOptionalReservedParamId(optionalIndex, 0);
}

void ParamMappingMgr::WriteReserved(size_t optionalIndex, const ParamValue& value)
{
    if (const std::optional<uint32_t> id = ReservedId(optionalIndex))
        mController.SetParamValue(kOriginBookkeeping, *id, value);
}

// ----- Life cycle -----

bool ParamMappingMgr::Init(JuceNorvaneLib::IPresetManager* presetManager, int32_t instrumentId)
{
    if (mPresetManager != nullptr)
        return true;
    mPresetManager = presetManager;
    mInstrumentId = instrumentId;
    for (auto* states : {&mCurrent, &mLoading})
    {
        (*states)[0].mSlot = 0;
        (*states)[0].mInstrumentId = static_cast<uint32_t>(instrumentId);
        (*states)[1].mSlot = 1;
        (*states)[2].mSlot = 2;
    }

    InitMacros(0, instrumentId, MacroCount(0), mLoading[0]);
    const bool loaded = LoadConfig();
    InitMappableParameters(mLoading[0], 0, instrumentId, mFamilyConfigs);

    const std::optional<uint32_t> ids[] = {
        mController.GetReservedInternalParamId(ReservedInternalParam::kMIDIAssign, 0),
        mController.GetReservedInternalParamId(ReservedInternalParam::kMidiControllerName, 0),
        ReservedId(OptionalReservedParam::kMapAssignModeOn),
        ReservedId(OptionalReservedParam::kMapControllerTab),
        ReservedId(OptionalReservedParam::kMacroEdited),
        ReservedId(OptionalReservedParam::kCurrentMapAssignTargetParamId),
    };
    mInitListenedIds.clear();
    for (const std::optional<uint32_t>& id : ids)
        if (id)
            mInitListenedIds.push_back(*id);
    if (const std::optional<uint32_t> first = ReservedId(OptionalReservedParam::kControllerTabSelect1))
        for (uint32_t k = 0; k < kSlotCount; ++k)
            mInitListenedIds.push_back(*first + k);
    for (auto it = mInitListenedIds.begin(); it != mInitListenedIds.end();)
    {
        try
        {
            mController.AddParamListener(*it, this);
            ++it;
        }
        catch (const std::out_of_range&)
        {
            it = mInitListenedIds.erase(it);
        }
    }
    return loaded;
}

void ParamMappingMgr::Uninit()
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        ClearSlot(slot, false);
    for (uint32_t id : mInitListenedIds)
        mController.RemoveParamListener(id, this);
    mInitListenedIds.clear();
    for (int32_t id : mFixedMappingParams)
        mController.RemoveParamListener(static_cast<uint32_t>(id), this);
    mFixedMappingParams.clear();
    mPresetManager = nullptr;
}

bool ParamMappingMgr::InitMacros(uint32_t slot, int32_t instrumentId, size_t expectedCount, MappingSlotState& state)
{
    state.mMacroIds.clear();
    state.mMacroNameIds.clear();
    state.mMacroNames.clear();
    if (const InstrumentParamDesc* descriptors = FindDescriptors(instrumentId))
    {
        ForEachDescriptor(*descriptors, [&](uint32_t index, const ParamDescriptor& descriptor) {
            if ((descriptor.mMappingFlags & kMappingFlagMappable) != 0 && descriptor.mNbMapping > 1)
                state.mMacroIds.push_back(ToId(slot, index));
            if ((descriptor.mMappingFlags & kMappingFlagMacroName) != 0)
                state.mMacroNameIds.push_back(ToId(slot, index));
        });
    }
    bool result = true;
    const size_t macroCount = state.mMacroIds.size();
    if (state.mMacroNameIds.size() != macroCount)
    {
        CLog::Log("parameters", CLog::Error, "There is ", macroCount, " macro parameters, but there is ",
                  state.mMacroNameIds.size(),
                  " parameters to give the name of these macros. These numbers should be equal.");
        state.mMacroNameIds.resize(macroCount, -1);
        result = false;
    }
    state.mMacroNames.assign(macroCount, std::string());
    if (expectedCount != macroCount)
    {
        CLog::Log("parameters", CLog::Error, "The parameter ", "Macro Edited", " has ", expectedCount,
                  " macros, but there are actually ", macroCount,
                  " macro parameters defined in the XML.\n[LOG] ## (A macro is a param with mappable=\"1\" and "
                  "nb_mapping=\"X\", X > 1)");
        return false;
    }
    return result;
}

const MappingFamilyConfig* ParamMappingMgr::FindFamilyConfig(const std::string& name) const
{
    for (const MappingFamilyConfig& config : mFamilyConfigs)
        if (config.mName == name)
            return &config;
    return nullptr;
}

void ParamMappingMgr::InitMappableParameters(MappingSlotState& state, uint32_t slot, int32_t instrumentId,
                                             const std::vector<MappingFamilyConfig>& families)
{
    state.mSources.clear();
    state.mSelectors.clear();
    bool found = false;
    if (const InstrumentParamDesc* descriptors = FindDescriptors(instrumentId))
    {
        ForEachDescriptor(*descriptors, [&](uint32_t index, const ParamDescriptor& descriptor) {
            if ((descriptor.mMappingFlags & kMappingFlagMappable) == 0)
                return;
            const std::string family = TrimTrailingDigits(descriptor.mMappingParamName);
            const auto config = std::find_if(families.begin(), families.end(),
                                             [&](const MappingFamilyConfig& c) { return c.mName == family; });
            if (config == families.end())
            {
                const std::string key =
                    instrumentId >= 0 ? JuceNorvaneLib::InstrumentTable::GetKey(static_cast<uint32_t>(instrumentId)) : "";
                CLog::Log("parameters", CLog::Error, "Couldn't find parameter ", family,
                          " in the list of mapped parameters for instrument ", key, ".");
                return;
            }
            const int32_t id = ToId(slot, index);
            state.mSources[id] = MappableSource{&*config, descriptor.mName, descriptor.mMappingParamName,
                                                descriptor.mNbMapping,
                                                slot != 0 ? static_cast<int32_t>(slot) : descriptor.mMappedSlot};
            state.mSelectors[id];
            found = true;
        });
    }
    const bool isEffect = instrumentId >= 0 && static_cast<uint32_t>(instrumentId) < kInstrumentCount &&
                          JuceNorvaneLib::InstrumentTable::GetRows()[static_cast<size_t>(instrumentId)].mCategory ==
                              JuceNorvaneLib::InstrumentTable::kEffectCategory;
    if (!found && !isEffect)
        CLog::Log("parameters", CLog::Error, "InitMappableParameters : Couldn't find any mappable parameters.");
}

ParamMappingMgr::FamilyKind ParamMappingMgr::ResolveFamilyKind(const std::string& name, uint32_t slot,
                                                               std::unordered_map<std::string, FamilyKind>& cache) const
{
    if (IsFixedFamily(name))
        return {kFamilyFixed, static_cast<int32_t>(slot)};
    if (const auto it = cache.find(name); it != cache.end())
        return it->second;
    const MappingFamilyConfig* config = FindFamilyConfig(name);
    if (config == nullptr)
        NORVANE_THROW("Can't find mapping family " + name);
    const FamilyKind kind{config->mKind, config->mSlot == kMappingSlotCurrent ? static_cast<int32_t>(slot) : config->mSlot};
    cache.emplace(name, kind);
    return kind;
}

int32_t ParamMappingMgr::FindOwnerOfMappingParam(const std::string& name, uint32_t slot,
                                                 const MappingSlotState& loading) const
{
    const std::string family = TrimTrailingDigits(name);
    const int64_t suffix = TrailingNumber(name);
    const auto owns = [&](const MappableSource& source) {
        if (source.mMappedSlot >= 0 && static_cast<uint32_t>(source.mMappedSlot) != slot)
            return false;
        if (source.mMappingParam == name)
            return true;
        if (source.mNbMapping < 2 || TrimTrailingDigits(source.mMappingParam) != family || suffix < 0)
            return false;
        const int64_t first = TrailingNumber(source.mMappingParam);
        return first >= 0 && first <= suffix && suffix < first + static_cast<int64_t>(source.mNbMapping);
    };
    for (const auto& [id, source] : loading.mSources)
        if (owns(source))
            return id;
    for (uint32_t other = 0; other < kSlotCount; ++other)
    {
        if (other == slot)
            continue;
        for (const auto& [id, source] : mCurrent[other].mSources)
            if (owns(source))
                return id;
    }
    return -1;
}

const MappableSource* ParamMappingMgr::FindCompanionSource(const std::string& sourceName, uint32_t slot,
                                                           const MappingSlotState& loading, int32_t& sourceId) const
{
    const auto matches = [&](const MappableSource& source) {
        return source.mName == sourceName &&
               (source.mMappedSlot < 0 || static_cast<uint32_t>(source.mMappedSlot) == slot);
    };
    for (const auto& [id, source] : loading.mSources)
        if (matches(source))
        {
            sourceId = id;
            return &source;
        }
    for (uint32_t other = 0; other < kSlotCount; ++other)
    {
        if (other == slot)
            continue;
        for (const auto& [id, source] : mCurrent[other].mSources)
            if (matches(source))
            {
                sourceId = id;
                return &source;
            }
    }
    return nullptr;
}

bool ParamMappingMgr::InitializeSlot(uint32_t slot, int32_t instrumentId, const MappingSlotRecord& record)
{
    CTiming timing("ParamMappingMgr::InitializeSlot", CLog::Info, "timing");
    if (slot >= kSlotCount)
        return false;
    if (slot == 0 && instrumentId == 0)
        instrumentId = static_cast<int32_t>(kThisProduct);
    mWorkingSlot = slot;
    MappingSlotState& state = mLoading[slot];
    state.mFamilies.clear();
    if (instrumentId == 0)
    {
        state.mInstrumentId = 0;
        return true;
    }

    bool result = true;
    if (slot != 0)
    {
        result = InitMacros(slot, instrumentId, MacroCount(slot), state);
        InitMappableParameters(state, slot, instrumentId, mFamilyConfigs);
    }

    std::unordered_map<std::string, FamilyKind> kindCache;
    const int32_t descriptorId = record.mDescriptorInstrumentId.value_or(instrumentId);
    if (const InstrumentParamDesc* descriptors = FindDescriptors(descriptorId))
    {
        ForEachDescriptor(*descriptors, [&](uint32_t index, const ParamDescriptor& descriptor) {
            const int32_t id = ToId(slot, index);
            if ((descriptor.mMappingFlags & kMappingFlagIsMappingParam) != 0)
            {
                const std::string familyName = TrimTrailingDigits(descriptor.mName);
                const FamilyKind kind = ResolveFamilyKind(familyName, slot, kindCache);
                MappingFamily& family = state.mFamilies[familyName];
                family.mKind = kind.mKind;
                family.mMappingParamIds.push_back(id);
                if (kind.mKind != kFamilyFixed)
                {
                    mController.AddParamListener(static_cast<uint32_t>(id), this);
                    state.mReverseIndex[id] = MappingParamRef{familyName, family.mMappingParamIds.size() - 1,
                                                              static_cast<int32_t>(slot), kind.mSlot};
                }
                family.mSourceIds.push_back(FindOwnerOfMappingParam(descriptor.mName, slot, state));
                return;
            }
            if ((descriptor.mMappingFlags & kCompanionFlags) == 0)
                return;
            int32_t sourceId = -1;
            const MappableSource* source = FindCompanionSource(descriptor.mMappableParamName, slot, state, sourceId);
            if (source == nullptr || source->mConfig == nullptr)
                return;
            const std::string& familyName = source->mConfig->mName;
            const FamilyKind kind = ResolveFamilyKind(familyName, slot, kindCache);
            MappingFamily& family = state.mFamilies[familyName];
            family.mKind = kind.mKind;
            const uint32_t flags = descriptor.mMappingFlags;
            if ((flags & kMappingFlagAmount) != 0)
                family.mAmountParamIds.push_back(id);
            else if ((flags & kMappingFlagBaseValue) != 0)
                family.mBaseValueParamIds.push_back(id);
            else if ((flags & kMappingFlagTotalValue) != 0)
                family.mTotalValueParamIds.push_back(id);
            else if ((flags & kMappingFlagMinValue) != 0)
                family.mMinValueParamIds.push_back(id);
            else if ((flags & kMappingFlagMaxValue) != 0)
                family.mMaxValueParamIds.push_back(id);
            else
            {
                if (family.mEnvelopes.empty())
                    family.mEnvelopePoints = descriptor.GetItemCount();
                if (family.mEnvelopes.empty() || family.mEnvelopes.back().IsComplete())
                {
                    family.mEnvelopes.emplace_back();
                    family.mEnvelopes.back().mExpectedPoints = family.mEnvelopePoints;
                }
                family.mEnvelopes.back().AddPointParam(id);
            }
        });
    }

    if (slot != 0)
    {
        const auto hw = mCurrent[0].mFamilies.find(kHardwareMappedFamily);
        if (hw != mCurrent[0].mFamilies.end())
        {
            MappingFamily& target = state.mFamilies[kHardwareMappedFamily];
            target.mKind = kFamilyFixed;
            target.mTotalValueParamIds = hw->second.mTotalValueParamIds;
            target.mMinValueParamIds = hw->second.mMinValueParamIds;
            target.mMaxValueParamIds = hw->second.mMaxValueParamIds;
        }
    }

    for (auto& [name, family] : state.mFamilies)
    {
        if (family.mAmountParamIds.size() != family.mEnvelopes.size())
            NORVANE_THROW("Inconsistency between macro amount and envelopes size");
        const size_t n = family.mMappingParamIds.size();
        ResizeWith(family.mAmountParamIds, n);
        ResizeWith(family.mDestinationIds, n);
        ResizeWith(family.mBaseValueParamIds, n);
        ResizeWith(family.mTotalValueParamIds, n);
        family.mEnvelopes.resize(n);
    }

    state.mInstrumentId = static_cast<uint32_t>(instrumentId);
    return result;
}

void ParamMappingMgr::SwapSlotStates(uint32_t slot)
{
    if (slot < kSlotCount)
    {
        std::swap(mCurrent[slot], mLoading[slot]);
        // The generic and hardware families keep no decoded destinations, but the engine view
        // must follow their mapping parameters.
        for (const auto& [name, family] : mCurrent[slot].mFamilies)
            if (IsFixedFamily(name))
                for (int32_t id : family.mMappingParamIds)
                    if (mFixedMappingParams.insert(id).second)
                    {
                        try
                        {
                            mController.AddParamListener(static_cast<uint32_t>(id), this);
                        }
                        catch (const std::out_of_range&)
                        {
                            mFixedMappingParams.erase(id);
                        }
                    }
    }
    PublishEngineView();
}

void ParamMappingMgr::RemoveBaseValue(int32_t id)
{
    mBaseValues.erase(std::remove_if(mBaseValues.begin(), mBaseValues.end(),
                                     [id](const BaseValue& entry) { return entry.mId == id; }),
                      mBaseValues.end());
    PublishEngineView();
}

void ParamMappingMgr::UnlistenDestination(int32_t id)
{
    mController.RemoveParamListener(static_cast<uint32_t>(id), this);
    RemoveBaseValue(id);
}

bool ParamMappingMgr::ClearSlot(uint32_t slot, bool rebaseMainMacros)
{
    if (slot >= kSlotCount)
        return false;
    if (mMacroPanel != nullptr)
        mMacroPanel->OnSlotCleared(slot);

    MappingSlotState& state = mCurrent[slot];
    for (auto& [source, selectors] : state.mSelectors)
        for (IParamSelector* selector : selectors)
        {
            selector->SetText(std::string());
            selector->Repaint();
        }
    for (int32_t id : state.mListenedDestinations)
        UnlistenDestination(id);
    for (const auto& [id, ref] : state.mReverseIndex)
        mController.RemoveParamListener(static_cast<uint32_t>(id), this);
    state.mReverseIndex.clear();
    state.mListenedDestinations.clear();
    state.mFamilies.clear();
    state.mMacroIds.clear();
    state.mMacroNameIds.clear();
    state.mMacroNames.clear();

    for (MappingSlotState& current : mCurrent)
    {
        for (auto& [name, family] : current.mFamilies)
        {
            for (size_t i = 0; i < family.mMappingParamIds.size(); ++i)
            {
                const int32_t m = GetMappedDestId(family.mMappingParamIds[i], kMappingSlotAny);
                if (m == -1)
                    continue;
                const int32_t sourceId = i < family.mSourceIds.size() ? family.mSourceIds[i] : -1;
                const bool fromMainMacro = current.mSlot == 0 && sourceId != -1 &&
                                           std::find(current.mMacroIds.begin(), current.mMacroIds.end(), sourceId) !=
                                               current.mMacroIds.end();
                uint32_t destinationSlot = 0;
                const bool inSlot = mDescriptorProxy.GetSlotIdFromParamId(static_cast<uint32_t>(m), destinationSlot) &&
                                    destinationSlot == slot;
                if (!inSlot && !(rebaseMainMacros && fromMainMacro))
                    continue;
                WriteMappingParam(family.mMappingParamIds[i], kMappingSlotAny, -1, name, i);
                if (rebaseMainMacros && fromMainMacro)
                {
                    float value = 0.0f;
                    try
                    {
                        const ParamValue& current = mController.GetParamInterface(static_cast<uint32_t>(m)).GetValue();
                        value = current.IsFloat() ? current.GetFloat() : 0.0f;
                    }
                    catch (const std::out_of_range&)
                    {
                    }
                    UpdateBaseFromDestination(kOriginBookkeeping, static_cast<uint32_t>(m), value);
                }
            }
        }
    }

    for (MappingSlotState& current : mCurrent)
    {
        for (auto it = current.mListenedDestinations.begin(); it != current.mListenedDestinations.end();)
        {
            if (GetSlotOfParamId(static_cast<uint32_t>(*it)) == slot)
            {
                UnlistenDestination(*it);
                it = current.mListenedDestinations.erase(it);
            }
            else
                ++it;
        }
    }
    PublishEngineView();
    return true;
}

// ----- Encoding -----

int32_t ParamMappingMgr::GetMappedDestId(int32_t mappingParamId, int32_t slot) const
{
    int32_t stored = -1;
    try
    {
        const ParamValue& value = mController.GetParamInterface(static_cast<uint32_t>(mappingParamId)).GetValue();
        if (!value.IsData() || value.GetSize() < 4)
            return -1;
        const uint8_t* bytes = value.GetData();
        stored = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                      (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
    }
    catch (const std::out_of_range&)
    {
        return -1;
    }
    if (stored == -1 || slot == kMappingSlotAny)
        return stored;
    return static_cast<int32_t>(static_cast<uint32_t>(stored) + static_cast<uint32_t>(slot) * kParamIdSlotStride);
}

void ParamMappingMgr::WriteMappingParam(int32_t mappingParamId, int32_t slot, int32_t destinationId,
                                        const std::string& family, std::optional<uint64_t> index)
{
    mMappingChanged.store(true);
    int32_t stored = destinationId;
    if (destinationId != -1 && slot != kMappingSlotAny && slot != 0)
    {
        const uint32_t destinationSlot = GetSlotOfParamId(static_cast<uint32_t>(destinationId));
        if (destinationSlot != static_cast<uint32_t>(slot) && destinationSlot != 0)
        {
            CLog::Log("parameters", CLog::Error, "Can't set mapping: paramid ", destinationId,
                      " doesn't belong to slot ", slot);
            return;
        }
        stored = static_cast<int32_t>(GetLocalIndexOfParamId(static_cast<uint32_t>(destinationId)));
    }

    // The family lives in the state whose reverse index knows the parameter (or that holds it).
    for (MappingSlotState& state : mCurrent)
    {
        const auto it = state.mFamilies.find(family);
        if (it == state.mFamilies.end())
            continue;
        MappingFamily& entries = it->second;
        std::optional<uint64_t> at = index;
        if (!at)
        {
            const auto found = std::find(entries.mMappingParamIds.begin(), entries.mMappingParamIds.end(), mappingParamId);
            if (found != entries.mMappingParamIds.end())
                at = static_cast<uint64_t>(found - entries.mMappingParamIds.begin());
        }
        if (at && *at < entries.mMappingParamIds.size() && entries.mMappingParamIds[*at] == mappingParamId)
        {
            if (*at < entries.mDestinationIds.size())
                entries.mDestinationIds[*at] = destinationId;
            break;
        }
    }
    mController.SetParamValue(kOriginBookkeeping, static_cast<uint32_t>(mappingParamId), Int32Data(stored));
    PublishEngineView();
}

// ----- Lookups -----

uint32_t ParamMappingMgr::EffectiveSlot(int32_t mappedSlot) const
{
    return mappedSlot < 0 ? mWorkingSlot : static_cast<uint32_t>(mappedSlot);
}

const MappingSlotState* ParamMappingMgr::StateOfSlot(int32_t slot) const
{
    return slot >= 0 && static_cast<uint32_t>(slot) < kSlotCount ? &mCurrent[static_cast<size_t>(slot)] : nullptr;
}

MappingFamily* ParamMappingMgr::FindMacroFamily(MappingSlotState& state, uint32_t n)
{
    const auto it = state.mFamilies.find("Macro" + std::to_string(n + 1) + "_Mapped");
    return it != state.mFamilies.end() ? &it->second : nullptr;
}

bool ParamMappingMgr::GetNthMappedDest(int32_t source, const MappableSource& mappable, int32_t& out, uint64_t n) const
{
    if (n >= mappable.mNbMapping || mappable.mConfig == nullptr)
        return false;
    const MappingSlotState* state = StateOfSlot(static_cast<int32_t>(EffectiveSlot(mappable.mMappedSlot)));
    if (state == nullptr)
        return false;
    const auto it = state->mFamilies.find(mappable.mConfig->mName);
    if (it == state->mFamilies.end())
        return false;
    const MappingFamily& family = it->second;
    uint64_t seen = 0;
    for (size_t i = 0; i < family.mSourceIds.size() && i < family.mMappingParamIds.size(); ++i)
    {
        if (family.mSourceIds[i] != source)
            continue;
        if (seen++ == n)
        {
            const int32_t slot = mappable.mConfig->mSlot == kMappingSlotCurrent ? static_cast<int32_t>(state->mSlot)
                                                                                 : mappable.mConfig->mSlot;
            out = GetMappedDestId(family.mMappingParamIds[i], slot);
            return out != -1;
        }
    }
    return false;
}

bool ParamMappingMgr::GetMappingOfParamAt(int32_t source, int32_t& out, uint64_t n) const
{
    if (mWorkingSlot >= kSlotCount)
        return false;
    for (const MappingSlotState& state : mCurrent)
    {
        const auto it = state.mSources.find(source);
        if (it != state.mSources.end())
            return GetNthMappedDest(source, it->second, out, n);
    }
    return false;
}

bool ParamMappingMgr::GetMappingOfParam(int32_t source, int32_t& out) const
{
    for (const MappingSlotState& state : mCurrent)
    {
        const auto it = state.mSources.find(source);
        if (it != state.mSources.end() && it->second.mNbMapping > 1)
            return false;
    }
    return GetMappingOfParamAt(source, out, 0);
}

bool ParamMappingMgr::GetMappingByName(const std::string& name, int32_t& out, uint64_t n, int32_t slot) const
{
    for (const MappingSlotState& state : mCurrent)
        for (const auto& [id, source] : state.mSources)
            if (source.mName == name && static_cast<int32_t>(EffectiveSlot(source.mMappedSlot)) == slot)
                return GetMappingOfParamAt(id, out, n);
    return false;
}

std::vector<int32_t> ParamMappingMgr::GetSourcesMappedTo(int32_t destination) const
{
    std::vector<int32_t> sources;
    const MappingSlotState* state = StateOfSlot(static_cast<int32_t>(GetSlotOfParamId(static_cast<uint32_t>(destination))));
    if (state == nullptr)
        return sources;
    for (const auto& [id, source] : state->mSources)
        for (uint64_t n = 0; n < source.mNbMapping; ++n)
        {
            int32_t out = -1;
            if (GetMappingOfParamAt(id, out, n) && out == destination)
                sources.push_back(id);
        }
    return sources;
}

bool ParamMappingMgr::GetTotalValueParamOfSource(int32_t source, int32_t& out) const
{
    const MappingSlotState* state = StateOfSlot(static_cast<int32_t>(GetSlotOfParamId(static_cast<uint32_t>(source))));
    if (state == nullptr)
        return false;
    const auto it = state->mSources.find(source);
    if (it == state->mSources.end() || it->second.mConfig == nullptr)
        return false;
    const MappingSlotState* familyState = StateOfSlot(static_cast<int32_t>(EffectiveSlot(it->second.mMappedSlot)));
    if (familyState == nullptr)
        return false;
    const auto family = familyState->mFamilies.find(it->second.mConfig->mName);
    if (family == familyState->mFamilies.end())
        return false;
    for (size_t i = 0; i < family->second.mSourceIds.size(); ++i)
        if (family->second.mSourceIds[i] == source && i < family->second.mTotalValueParamIds.size())
        {
            out = family->second.mTotalValueParamIds[i];
            return true;
        }
    return false;
}

void ParamMappingMgr::ListenToDestination(int32_t id)
{
    if (id == -1 || mWorkingSlot >= kSlotCount)
        return;
    if (mCurrent[mWorkingSlot].mListenedDestinations.insert(id).second)
    {
        try
        {
            mController.AddParamListener(static_cast<uint32_t>(id), this);
        }
        catch (const std::out_of_range&)
        {
            CLog::Log("parameters", CLog::Error, "ParamMappingMgr: cannot listen to destination ", id);
        }
    }
}

// ----- Reserved writers -----

IMacroContentPanel* ParamMappingMgr::SetMapAssignMode(bool on)
{
    WriteReserved(OptionalReservedParam::kMapAssignModeOn, ParamValue(on ? 1.0f : 0.0f));
    return mMacroPanel;
}

void ParamMappingMgr::SetSplitPointMode(bool on)
{
    WriteReserved(OptionalReservedParam::kSplitPointMode, ParamValue(on ? 1.0f : 0.0f));
}

void ParamMappingMgr::SetCurrentMapAssignTarget(int32_t id)
{
    WriteReserved(OptionalReservedParam::kCurrentMapAssignTargetParamId, ParamValue(static_cast<float>(id)));
}

void ParamMappingMgr::NotifyMacroAssignedParamIdChanged(int32_t id, int32_t flag)
{
    uint8_t bytes[8];
    for (int i = 0; i < 4; ++i)
    {
        bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(id) >> (8 * i));
        bytes[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(flag) >> (8 * i));
    }
    WriteReserved(OptionalReservedParam::kMacroAssignedParamIdChanged, ParamValue(bytes, 8));
}

void ParamMappingMgr::SelectSlotFromHardware(uint32_t currentPart, uint32_t index)
{
    if (!ReservedId(OptionalReservedParam::kMapControllerTab))
        return;
    mHardwareSelectionInProgress = true;
    // Without an editor there is no browser controller: the request is skipped (a throw would end
    // up inside a parameter notification).
    if (mPresetManager == nullptr || !mPresetManager->HasPresetBrowserController())
    {
        CLog::Log("gui", CLog::Notice, "No preset browser controller: hardware slot selection skipped - idx = ", index);
    }
    else if (mPresetManager->GetPresetBrowserController().RequestSlotFromHardware(static_cast<int>(currentPart),
                                                                                   static_cast<int>(index)))
    {
        CLog::Log("gui", CLog::Info, "Process hw event to select slot - idx = ", index);
        WriteReserved(OptionalReservedParam::kMapControllerTab, ParamValue(static_cast<float>(index) * 0.5f));
    }
    mHardwareSelectionInProgress = false;
}

bool ParamMappingMgr::HasMappedParam(uint32_t n) const
{
    const MappingSlotState& state = mCurrent[std::min(mCurrentSlot, kSlotCount - 1)];
    const auto it = state.mFamilies.find("Macro" + std::to_string(n + 1) + "_Mapped");
    if (it == state.mFamilies.end())
        return false;
    for (int32_t id : it->second.mMappingParamIds)
        if (GetMappedDestId(id, kMappingSlotAny) != -1)
            return true;
    return false;
}

bool ParamMappingMgr::HasMacroMappedToInternalParam() const
{
    const uint32_t slot = std::min(mCurrentSlot, kSlotCount - 1);
    const MappingSlotState& state = mCurrent[slot];
    const uint32_t macroCount = MacroCount(0);
    for (uint32_t n = 0; n < macroCount; ++n)
    {
        const auto it = state.mFamilies.find("Macro" + std::to_string(n + 1) + "_Mapped");
        if (it == state.mFamilies.end())
            continue;
        for (int32_t id : it->second.mMappingParamIds)
        {
            const int32_t stored = GetMappedDestId(id, kMappingSlotAny);
            if (stored < 0 && stored != -1)
                return true;
        }
    }
    return false;
}

// ----- Notifications -----

void ParamMappingMgr::RefreshMacroPanel()
{
    if (mMacroPanel != nullptr)
        mMacroPanel->RefreshMappedParams();
}

void ParamMappingMgr::SignalSelectorsForAssignMode()
{
    if (mWorkingSlot >= kSlotCount || mCurrentSlot >= kSlotCount)
        return;
    const MappingSlotState& working = mCurrent[mWorkingSlot];
    const MappingSlotState& current = mCurrent[mCurrentSlot];
    for (const auto& [sourceId, source] : working.mSources)
    {
        if (source.mConfig == nullptr || source.mConfig->mName == kGenericMappedFamily)
            continue;
        const auto selectors = current.mSelectors.find(sourceId);
        if (selectors == current.mSelectors.end())
            continue;
        for (IParamSelector* selector : selectors->second)
            selector->SendIntSignal("SetParamDefined", (mMapAssignMode || selector->ShowsDestination()) ? 1 : 0);
    }
}

void ParamMappingMgr::NotifyBrowserCurrentSlot(uint32_t slot)
{
    if (mPresetManager == nullptr || !mPresetManager->HasPresetBrowserController())
    {
        CLog::Log("gui", CLog::Notice, "No preset browser controller to tell that slot ", slot, " is selected");
        return;
    }
    mPresetManager->GetPresetBrowserController().NotifyCurrentSlot(static_cast<int>(slot));
}

void ParamMappingMgr::OnMapControllerTab(const ParamValue& value, uint32_t origin)
{
    if (origin == kOriginPresetLock || mSlotTabChangeIgnored || !value.IsFloat())
        return;
    const float v = value.GetFloat();
    if (origin == kOriginMidiController)
    {
        const bool held = v > 0.5f;
        SetSplitPointMode(held);
        mCurrent[0].mTabButtonHeld = held ? 1 : 0;
        return;
    }
    const auto p = static_cast<uint32_t>(std::clamp(static_cast<int>(v * 3.0f), 0, 2));
    if (p == mCurrentSlot)
        return;
    mCurrentSlot = p;
    mWorkingSlot = p;
    const bool busy = mBusyLoading ? mBusyLoading() : mController.IsLoading();
    if (!busy)
        LoadCurrentSlot(kOriginBookkeeping, false, false, false, p, SlotLoadOptions{});
    NotifyBrowserCurrentSlot(p);
    RefreshMacroPanel();
    SetMapAssignMode(false);
    if (mOutputHWManager != nullptr)
        mOutputHWManager->OnCurrentSlotChanged();
}

void ParamMappingMgr::OnSlotButton(uint32_t button, const ParamValue& value)
{
    if (mMapAssignMode)
    {
        CLog::Log("gui", CLog::Notice, "Cannot process hw event to select slot : mapping in progress");
    }
    else if (value.GetFloat() == 1.0f)
    {
        mCurrent[button].mTabButtonHeld = 1;
        SetSplitPointMode(true);
        if (mCurrent[1].mTabButtonHeld != 0 && mCurrent[2].mTabButtonHeld != 0)
            mChord = true;
    }
    else if (value.GetFloat() == 0.0f)
    {
        if (mCurrent[button].mTabButtonHeld == 0)
            return;
        mCurrent[button].mTabButtonHeld = 0;
        SetSplitPointMode(false);
        if (!mChord)
            SelectSlotFromHardware(mCurrentSlot, button);
        else if (std::all_of(mCurrent.begin(), mCurrent.end(),
                             [](const MappingSlotState& state) { return state.mTabButtonHeld == 0; }))
            mChord = false;
    }
    // Listeners and the hardware see the slot again.
    if (const std::optional<uint32_t> tab = ReservedId(OptionalReservedParam::kMapControllerTab))
    {
        try
        {
            const ParamValue current = mController.GetParamInterface(*tab).GetValue();
            mController.SetParamValue(kOriginBookkeeping, *tab, current);
        }
        catch (const std::out_of_range&)
        {
        }
    }
}

void ParamMappingMgr::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    if (origin == kOriginControllerPosition || origin == kOriginMappingDerived)
        return;
    const auto is = [&](std::optional<uint32_t> id) { return id && *id == paramId; };

    if (is(mController.GetReservedInternalParamId(ReservedInternalParam::kMidiControllerName, 0)))
    {
        if (origin != kOriginPresetLock && !mSlotTabChangeIgnored)
            SelectPart(0);
        return;
    }
    if (is(ReservedId(OptionalReservedParam::kMapAssignModeOn)))
    {
        const bool on = value.IsFloat() && value.GetFloat() > 0.0f;
        if (on)
        {
            if (JuceNorvaneLib::IMidiAssignmentManager* midi = mController.GetMidiAssignmentManager())
            {
                midi->SetMidiAssignMode(false);
                midi->SetMidiAssignmentSelectedParamId(kNoParamId, false);
            }
            mMapAssignTarget = -1;
        }
        mMapAssignMode = on;
        SignalSelectorsForAssignMode();
        return;
    }
    if (is(ReservedId(OptionalReservedParam::kMacroEdited)) && origin >= kOriginMappingUserEdit)
    {
        SetCurrentMapAssignTarget(-1);
        RefreshMacroPanel();
    }
    if (is(mController.GetReservedInternalParamId(ReservedInternalParam::kMIDIAssign, 0)))
    {
        if (value.IsFloat() && value.GetFloat() > 0.0f)
            SetMapAssignMode(false);
        RefreshMacroPanel();
        return;
    }
    if (is(ReservedId(OptionalReservedParam::kMapControllerTab)))
    {
        OnMapControllerTab(value, origin);
        return;
    }
    if (const std::optional<uint32_t> first = ReservedId(OptionalReservedParam::kControllerTabSelect1);
        first && paramId >= *first && paramId < *first + kSlotCount && value.IsFloat())
    {
        OnSlotButton(paramId - *first, value);
        return;
    }

    const bool recordedOrigin = origin == kOriginHost || origin == kOriginEngine || origin == kOriginMidiController ||
                                origin >= kOriginHostGesture;
    if (value.IsFloat() && (recordedOrigin || (mUndoSystem != nullptr && mUndoSystem->IsBusy())))
        UpdateBaseFromDestination(origin, paramId, value.GetFloat());

    const auto id = static_cast<int32_t>(paramId);
    for (MappingSlotState& state : mCurrent)
    {
        const auto ref = state.mReverseIndex.find(id);
        if (ref == state.mReverseIndex.end())
            continue;
        const auto family = state.mFamilies.find(ref->second.mFamily);
        if (family != state.mFamilies.end() && ref->second.mIndex < family->second.mDestinationIds.size())
        {
            family->second.mDestinationIds[ref->second.mIndex] = GetMappedDestId(id, ref->second.mDecodeSlot);
            mMappingChanged.store(true);
            PublishEngineView();
        }
    }
    if (mFixedMappingParams.count(id) != 0)
    {
        mMappingChanged.store(true);
        PublishEngineView();
    }
}

// ----- Declared behaviours without a definition yet: never set, nothing done -----

void ParamMappingMgr::SetPageFlags(bool, bool, bool) {}
void ParamMappingMgr::SwitchTab(uint32_t) {}
void ParamMappingMgr::SetBuildingGui(bool) {}
void ParamMappingMgr::ReapplyPendingMappingEntries() {}
void ParamMappingMgr::SetPartTransferMode(int32_t) {}
void ParamMappingMgr::SetPartSettingsChanged(bool) {}

} // namespace Norvane::WrapperLib
