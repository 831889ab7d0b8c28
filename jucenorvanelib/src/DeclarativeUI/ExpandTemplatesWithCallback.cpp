#include "jucenorvanelib/src/DeclarativeUI/ExpandTemplatesWithCallback.h"

#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"

#include <string_view>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {

void ExpandTemplatesWithCallback(xml_tools::Node& element, SShared& shared, const std::string& childNameFilter,
                                 const ExpandedChildCallback& callback, uint32_t options)
{
    (void)shared; // the template constructs read their constants from it
    for (xml_tools::Node* child = element.first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name(child->name(), child->name_size());
        if ((options & kRefuseArrayAndReplace) && (name == "array" || name == "replace" || name == "group"))
            NORVANE_THROW("<array> and <replace> nodes are not supported in this context. Use <for> instead.");
        if (!childNameFilter.empty() && name != childNameFilter)
            continue;
        callback(*child);
    }
}

} // namespace Norvane::JuceNorvaneLib::DeclarativeUI
