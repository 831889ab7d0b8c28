// ParamLinked ("param_linked" in the actions file): ties a group of parameters together so that
// moving one moves the others. Every other member takes the same normalised value, or its
// complement (1 - v) when its "reverse" flag differs from that of the member that moved.
//
//     <param_linked link="Link On" unidirectional="0">
//       <param name="Cutoff A" master="1"/>
//       <param name="Cutoff B"/>
//     </param_linked>
//
// An optional link parameter switches the coupling: the group is uncoupled until the link
// parameter is seen above 0, and switching it on aligns every member on the first member's value.
// "unidirectional" lets only the members marked "master" drive the others. A reversed member of
// slot 1 or 2 (not transmitted to the engine, not automatable) records the id of the first master
// before it in its descriptor's reverse-link master id; the engine host then forwards its changes
// to the engine as complemented changes of that master.
//
// A change propagates with the change's own origin; the busy id drops the echoes of the group's
// own writes while it propagates, but a repeated change of the id being propagated still passes.
//
// Threading: created on the thread that reads the actions file; notified on the message thread.
#pragma once

#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class IParamActionHost;

struct LinkedParam
{
    uint32_t mId = 0;
    bool mReverse = false;
    bool mMaster = false;
};

class ParamLinked : public IParamAction
{
public:
    // Null when "orrery" reads true. Throws CException for the errors of the element (unknown
    // child, missing "name", a bad boolean, a link parameter without float default, the reversed
    // member rules, an empty group).
    static std::unique_ptr<ParamLinked> Create(xml_tools::Node& element, const std::string& tagName,
                                               const ParamIdResolverFunction& resolver, IParamActionHost& host,
                                               JuceNorvaneLib::DeclarativeUI::SShared& shared);

    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    int32_t GetLinkId() const { return mLinkId; }
    const std::vector<LinkedParam>& GetMembers() const { return mMembers; }
    bool IsActive() const { return mActive; }
    bool IsUnidirectional() const { return mUnidirectional; }

private:
    ParamLinked(int32_t linkId, std::vector<LinkedParam> members, IParamActionHost& host, bool unidirectional);

    bool HasMasterWithId(uint32_t paramId) const;
    void AlignOnFirstMember(uint32_t origin);
    void Propagate(uint32_t paramId, float value, uint32_t origin);

    int32_t mLinkId;
    std::vector<LinkedParam> mMembers;
    IParamActionHost& mHost;
    bool mActive = false;
    std::optional<uint32_t> mBusyId; // the member whose change is being propagated
    bool mUnidirectional;
};

} // namespace Norvane::WrapperLib
