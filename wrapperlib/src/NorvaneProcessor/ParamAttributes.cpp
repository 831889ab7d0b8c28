#include "wrapperlib/src/NorvaneProcessor/ParamAttributes.h"

#include <array>

namespace Norvane::WrapperLib {

namespace {

// In the order of ParamAttribute.
const std::array<std::string, kParamAttributeCount>& AttributeNames()
{
    static const std::array<std::string, kParamAttributeCount> names{
        "name",
        "display_name",
        "short_display_name",
        "group_name",
        "parent_group_name",
        "text_desc",
        "processor_instance",
        "processor_paramname",
        "unit",
        "resetable",
        "resetvalnorm",
        "defaultvalnorm",
        "defaultvalnormeval",
        "defaultvalmapped",
        "default_item",
        "midiassignable",
        "midiprefixname",
        "mappable",
        "mapping_param",
        "nb_mapping",
        "mapped_slot",
        "map_assignable",
        "is_mapping_param",
        "is_mapping_amount_param",
        "is_mapping_amount_env_param",
        "is_mapping_basevalue_param",
        "is_mapping_totalvalue_param",
        "is_mapping_minvalue_param",
        "is_mapping_maxvalue_param",
        "mappable_param",
        "mapping_index",
        "is_macro_name_param",
        "ignoreonload",
        "resetonload",
        "notsetmodified",
        "sendatendloading",
        "singleid",
        "enginelistener",
        "can-lose-message-from-processor",
        "stream",
        "optimizesave",
        "optimizeload",
        "optimizesaveload",
        "hide-on-mono",
        "datasize",
        "variablesize",
        "datainitval",
        "datainittype",
        "vstnoflag",
        "bypass",
        "automatable",
        "midicc",
        "ismetervalue",
        "isprogramchange",
        "savedinstate",
        "savedinpreset",
        "savedinpreffile",
        "savedinpresetifuserchangemacro",
        "transmittedtoprocessor",
        "updatepresetchangefromengine",
        "historyignorefromUI",
        "historyignorefromprocessor",
        "is_file_indexer",
        "indexer_max_paths_count",
        "is_audio_sample_object",
        "default_sample_path",
        "is_audio_sample_path",
        "rpnscalefactor",
        "realtimemidi",
        "mapping",
        "mapping-min",
        "mapping-max",
        "mapping-precision",
        "mapping-precision-finetune",
        "mapping-flipped",
        "mapping-table",
        "param-transfer-target",
        "preprocessor",
        "shared_by_pre_and_processor",
        "send_to_prepro_during_transition",
        "trigger_transition",
    };
    return names;
}

} // namespace

const ParamAttributeMap& ParamAttributeIndex()
{
    // Function-local: two content reads may start at once on different threads.
    static const ParamAttributeMap index = [] {
        ParamAttributeMap map;
        const auto& names = AttributeNames();
        for (uint32_t number = 0; number < kParamAttributeCount; ++number)
            map.emplace(names[number], static_cast<ParamAttribute>(number));
        return map;
    }();
    return index;
}

const std::string& GetParamAttributeName(uint32_t attribute)
{
    static const std::string none;
    return attribute < kParamAttributeCount ? AttributeNames()[attribute] : none;
}

} // namespace Norvane::WrapperLib
