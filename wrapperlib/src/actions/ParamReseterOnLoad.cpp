#include "wrapperlib/src/actions/ParamReseterOnLoad.h"

#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/actions/IParamActionHost.h"

namespace Norvane::WrapperLib {

std::unique_ptr<ParamReseterOnLoad> ParamReseterOnLoad::Create(xml_tools::Node& element, const std::string& tagName,
                                                               const ParamIdResolverFunction& resolver,
                                                               IParamActionHost& host,
                                                               JuceNorvaneLib::DeclarativeUI::SShared& shared)
{
    const std::string name = shared.GetRequiredAttribute("param", &element, nullptr, tagName);
    std::unique_ptr<ParamReseterOnLoad> reseter(new ParamReseterOnLoad(resolver(name), host));
    reseter->mNotifier = FindPresetLoadNotifier(host);
    if (reseter->mNotifier)
        reseter->mNotifier->AddPresetLoadListener(reseter.get());
    return reseter;
}

ParamReseterOnLoad::ParamReseterOnLoad(int32_t paramId, IParamActionHost& host)
    : mParamId(paramId)
    , mHost(host)
{
}

ParamReseterOnLoad::~ParamReseterOnLoad()
{
    if (mNotifier)
        mNotifier->RemovePresetLoadListener(this);
}

void ParamReseterOnLoad::OnPresetLoaded()
{
    if (mHost.IsRestoringState() || !mHost.IsPresetLoading())
        return;
    IParamManager& params = mHost.GetParamManager();
    const auto id = static_cast<uint32_t>(mParamId);
    params.SetParamValue(kOriginBookkeeping, id, ParamValue(params.GetDescriptor(id).mResetValue));
}

} // namespace Norvane::WrapperLib
