#include "wrapperlib/src/actions/MultipleParams.h"

#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/DeclarativeUI/ExpandTemplatesWithCallback.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"

namespace Norvane::WrapperLib {

std::vector<uint32_t> ReadMultipleParams(xml_tools::Node& element, const ParamIdResolverFunction& resolver,
                                         JuceNorvaneLib::DeclarativeUI::SShared& shared)
{
    namespace DeclarativeUI = JuceNorvaneLib::DeclarativeUI;
    std::vector<uint32_t> ids;
    DeclarativeUI::ExpandTemplatesWithCallback(
        element, shared, "multiple_params",
        [&](xml_tools::Node& child) {
            const std::string name = shared.GetRequiredAttribute("param", &child, nullptr, "");
            const int32_t id = resolver(name);
            if (id == -1)
                NORVANE_THROW("ParamForcer: unknown param ");
            ids.push_back(static_cast<uint32_t>(id));
        },
        DeclarativeUI::kExpandForActions);
    return ids;
}

} // namespace Norvane::WrapperLib
