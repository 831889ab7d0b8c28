#include "wrapperlib/src/actions/PresetParametersLock.h"

#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/DeclarativeUI/ExpandTemplatesWithCallback.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/actions/IParamActionHost.h"
#include "wrapperlib/src/actions/PresetModifiedMarker.h"
#include "wrapperlib/src/actions/QuietGate.h"

#include <algorithm>
#include <cstring>

namespace Norvane::WrapperLib {

namespace XMLUtils = JuceNorvaneLib::XMLUtils;
namespace DeclarativeUI = JuceNorvaneLib::DeclarativeUI;

namespace {

// Copies the leading bytes of `value` over `remembered`; bytes beyond a shorter value keep what was
// remembered.
void RememberLeadingBytes(const ParamValue& value, std::vector<uint8_t>& remembered)
{
    const size_t count = std::min<size_t>(remembered.size(), value.GetSize());
    if (count > 0)
        std::memcpy(remembered.data(), value.GetData(), count);
}

} // namespace

std::unique_ptr<PresetParametersLock> PresetParametersLock::Create(xml_tools::Node& element,
                                                                   const std::string& tagName,
                                                                   const ParamIdResolverFunction& resolver,
                                                                   IParamActionHost& host,
                                                                   DeclarativeUI::SShared& shared)
{
    const int32_t lockId = resolver(shared.GetRequiredAttribute("lock", &element, nullptr, tagName));
    if (lockId == -1)
        NORVANE_THROW("[PresetParametersLock] Lock parameter not found");

    std::unique_ptr<PresetParametersLock> lock(new PresetParametersLock(static_cast<uint32_t>(lockId), host));
    IParamManager& params = host.GetParamManager();
    std::vector<uint32_t> order;
    DeclarativeUI::ExpandTemplatesWithCallback(
        element, shared, "param",
        [&](xml_tools::Node& param) {
            const std::string name = shared.GetRequiredAttribute("name", &param, nullptr, tagName);
            const int32_t found = resolver(name);
            if (found == -1)
                NORVANE_THROW("[PresetParametersLock] Lockable parameter not found: " + name);
            const auto id = static_cast<uint32_t>(found);
            if (lock->mFloatLocks.count(id) || lock->mDataLocks.count(id))
                return;
            const ParamDescriptor& descriptor = params.GetDescriptor(id);
            if (descriptor.mDefaultValue.IsFloat())
                lock->mFloatLocks.emplace(id, lock->CurrentFloat(id));
            else
                lock->mDataLocks.emplace(id, std::vector<uint8_t>(descriptor.mDefaultValue.GetSize(), 0));
            order.push_back(id);
        },
        DeclarativeUI::kExpandForActions);

    for (const uint32_t id : order)
        params.AddParamListener(id, lock.get());
    params.AddParamListener(lock->mLockId, lock.get());
    return lock;
}

PresetParametersLock::PresetParametersLock(uint32_t lockId, IParamActionHost& host)
    : mLockId(lockId)
    , mHost(host)
{
}

float PresetParametersLock::CurrentFloat(uint32_t paramId) const
{
    return mHost.GetParametersModifier().GetParamFloatValue(paramId);
}

void PresetParametersLock::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    if (IsQuietGateClosed(mHost, origin, kSystemChanges))
        return;
    if (paramId == mLockId)
    {
        for (auto& [id, remembered] : mFloatLocks)
            remembered = CurrentFloat(id);
        IParamManager& params = mHost.GetParamManager();
        for (auto& [id, remembered] : mDataLocks)
            RememberLeadingBytes(params.GetParamInterface(id).GetValue(), remembered);
        return;
    }
    if (const auto floatLock = mFloatLocks.find(paramId); floatLock != mFloatLocks.end())
    {
        floatLock->second = value.IsFloat() ? value.GetFloat() : -1.0f;
        return;
    }
    if (const auto dataLock = mDataLocks.find(paramId); dataLock != mDataLocks.end())
        RememberLeadingBytes(value, dataLock->second);
}

bool PresetParametersLock::ApplyLock()
{
    if (!(CurrentFloat(mLockId) > 0.5f))
        return false;
    IParamManager& params = mHost.GetParamManager();
    bool wrote = false;
    for (const auto& [id, remembered] : mFloatLocks)
    {
        const float current = CurrentFloat(id);
        // A NaN on either side counts as equal.
        if (!(current < remembered || current > remembered))
            continue;
        params.SetParamValue(kOriginPresetLock, id, ParamValue(remembered));
        MarkModified(id);
        wrote = true;
    }
    for (const auto& [id, remembered] : mDataLocks)
    {
        const ParamValue& current = params.GetParamInterface(id).GetValue();
        const bool same = current.GetSize() >= remembered.size() &&
                          (remembered.empty() || std::memcmp(current.GetData(), remembered.data(), remembered.size()) == 0);
        if (same)
            continue;
        params.SetParamValue(kOriginPresetLock, id, ParamValue(remembered.data(), remembered.size()));
        MarkModified(id);
        wrote = true;
    }
    return wrote;
}

void PresetParametersLock::MarkModified(uint32_t paramId)
{
    IPresetModifiedMarker* marker = FindPresetModifiedMarker(mHost);
    if (marker == nullptr)
        return;
    const uint32_t slot = GetSlotOfParamId(paramId);
    marker->MarkPresetModified(paramId, slot < IParamActionHost::kSlotCount ? slot : 0,
                               mHost.GetParamManager().GetDescriptor(paramId).mSingleId);
}

} // namespace Norvane::WrapperLib
