#include "wrapperlib/src/actions/ParamLinked.h"

#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/actions/IParamActionHost.h"
#include "wrapperlib/src/actions/QuietGate.h"

namespace Norvane::WrapperLib {

namespace {

namespace XMLUtils = JuceNorvaneLib::XMLUtils;

// "orrery", "reverse" and "master" accept exactly "0", "1", "true" and "false": no constant
// stands in for them.
bool ReadStrictBool(const xml_tools::Node& element, const std::string& name)
{
    static const XMLUtils::DoubleConstants noConstants;
    return XMLUtils::GetElementBoolAttribute(name, element, false, noConstants);
}

// Records `masterId` as the reverse-link master of the member's descriptor, in the instrument that
// the member's slot holds.
void RecordReverseLinkMaster(IParamActionHost& host, uint32_t memberId, uint32_t masterId)
{
    const uint32_t slot = GetSlotOfParamId(memberId);
    const auto instrumentId = static_cast<int32_t>(host.GetParametersModifier().GetSlotInstrumentId(slot));
    InstrumentParamDesc* descriptors = InstrumentParamDescArray::GetInstance()->FindOrNull(instrumentId);
    if (!descriptors)
        NORVANE_THROW("Reversed ParamLinked member has no descriptor");
    descriptors->GetDescriptorForNorvaneMandatoryParameter(GetLocalIndexOfParamId(memberId)).mInverseParamId =
        static_cast<int32_t>(masterId);
}

} // namespace

std::unique_ptr<ParamLinked> ParamLinked::Create(xml_tools::Node& element, const std::string& tagName,
                                                 const ParamIdResolverFunction& resolver, IParamActionHost& host,
                                                 JuceNorvaneLib::DeclarativeUI::SShared& shared)
{
    (void)tagName;
    if (ReadStrictBool(element, "orrery"))
        return nullptr;

    IParamManager& manager = host.GetParamManager();

    int32_t linkId = -1;
    if (XMLUtils::GetAttribute("link", &element, nullptr))
    {
        linkId = resolver(shared.GetRequiredAttribute("link", &element, nullptr, ""));
        if (!manager.GetDescriptor(static_cast<uint32_t>(linkId)).mDefaultValue.IsFloat())
            NORVANE_THROW("[ParamLinked] Link param must be a float param");
    }

    const bool unidirectional =
        XMLUtils::GetElementBoolAttribute("unidirectional", element, false, shared.GetDoubleConstants());

    std::vector<LinkedParam> members;
    for (xml_tools::Node* child = element.first_node(); child; child = child->next_sibling())
    {
        const std::string tag(child->name(), child->name_size());
        if (tag != "param")
            NORVANE_THROW("[ParamLinked] Unknown node " + tag);

        LinkedParam member;
        member.mId = static_cast<uint32_t>(resolver(shared.GetRequiredAttribute("name", child, nullptr, "")));
        member.mReverse = ReadStrictBool(*child, "reverse");
        member.mMaster = ReadStrictBool(*child, "master");

        const uint32_t slot = GetSlotOfParamId(member.mId);
        if (slot != 0 && member.mReverse)
        {
            const ParamDescriptor& descriptor = manager.GetDescriptor(member.mId);
            if (descriptor.mTransmission != ParamTransmission::NotTransmitted)
                NORVANE_THROW("Reversed ParamLinked must be used with vst non transmitted to processor only");
            if (descriptor.mHostFlags & kHostFlagCanAutomate)
                NORVANE_THROW("Reversed ParamLinked must be used with vst non automatable only");
            const LinkedParam* master = nullptr;
            for (const LinkedParam& earlier : members)
                if (earlier.mMaster)
                {
                    master = &earlier;
                    break;
                }
            if (!master)
                NORVANE_THROW("Reversed ParamLinked must be associated with a master parameter");
            RecordReverseLinkMaster(host, member.mId, master->mId);
        }
        if (slot == 0 && !IsInternalParamId(member.mId))
            NORVANE_THROW("ParamLinked must be used with internal parameters only");
        if (member.mReverse && linkId != -1)
            NORVANE_THROW("[ParamLinked] reverse and link_param does not work well together");
        members.push_back(member);
    }
    if (members.empty())
        NORVANE_THROW("[ParamLinked] Found no parameters to link ");

    std::unique_ptr<ParamLinked> linked(new ParamLinked(linkId, std::move(members), host, unidirectional));
    if (linkId != -1)
        manager.AddParamListener(static_cast<uint32_t>(linkId), linked.get());
    for (const LinkedParam& member : linked->mMembers)
        manager.AddParamListener(member.mId, linked.get());
    if (linkId == -1)
        linked->mActive = true;
    return linked;
}

ParamLinked::ParamLinked(int32_t linkId, std::vector<LinkedParam> members, IParamActionHost& host, bool unidirectional)
    : mLinkId(linkId)
    , mMembers(std::move(members))
    , mHost(host)
    , mUnidirectional(unidirectional)
{
}

bool ParamLinked::HasMasterWithId(uint32_t paramId) const
{
    for (const LinkedParam& member : mMembers)
        if (member.mId == paramId && member.mMaster)
            return true;
    return false;
}

void ParamLinked::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    if (mBusyId && *mBusyId != paramId)
        return;

    if (mUnidirectional)
        for (const LinkedParam& member : mMembers)
            if (member.mId == paramId)
            {
                if (!member.mMaster)
                    return;
                break;
            }

    const bool isLink = mLinkId != -1 && paramId == static_cast<uint32_t>(mLinkId);
    const float floatValue = value.GetFloat();
    mBusyId = paramId;

    // During a preset load the link parameter only follows, and only masters drive the group.
    if (mHost.IsPresetLoading())
    {
        if (isLink)
            mActive = floatValue > 0.0f;
        if (!HasMasterWithId(paramId))
        {
            mBusyId.reset();
            return;
        }
    }

    if (isLink)
    {
        const bool on = floatValue > 0.0f;
        if (on != mActive)
        {
            mActive = on;
            if (on)
                AlignOnFirstMember(origin);
        }
    }
    else if (mActive)
    {
        Propagate(paramId, floatValue, origin);
    }
    mBusyId.reset();
}

void ParamLinked::AlignOnFirstMember(uint32_t origin)
{
    IParamManager& manager = mHost.GetParamManager();
    const float first = mHost.GetParametersModifier().GetParamFloatValue(mMembers.front().mId);
    for (const LinkedParam& member : mMembers)
    {
        manager.BeginEdit(kOriginBookkeeping, member.mId);
        manager.SetParamValue(origin, member.mId, ParamValue(first));
        manager.EndEdit(kOriginBookkeeping, member.mId);
    }
}

void ParamLinked::Propagate(uint32_t paramId, float value, uint32_t origin)
{
    bool changedReverse = false;
    for (const LinkedParam& member : mMembers)
        if (member.mId == paramId)
            changedReverse = member.mReverse;

    // Quiet writes, preset-lock write-backs and mapping-derived values are no user gestures.
    const bool gesture = !IsQuietGateClosed(mHost, origin, kSystemChanges) && origin != kOriginMappingDerived;
    IParamManager& manager = mHost.GetParamManager();
    for (const LinkedParam& member : mMembers)
    {
        if (member.mId == paramId)
            continue;
        if (gesture)
            manager.BeginEdit(kOriginBookkeeping, member.mId);
        const float written = member.mReverse == changedReverse ? value : 1.0f - value;
        mHost.PostParamChange(origin, member.mId, ParamValue(written));
        if (gesture)
            manager.EndEdit(kOriginBookkeeping, member.mId);
    }
}

} // namespace Norvane::WrapperLib
