// The vocabulary of a content file's "param" element: 81 attribute names, numbered in a fixed
// order. The parameter reader files each attribute of an element under its number once
// (`ParamAttributeIndex`), then reads them in the order its steps need; messages name attributes
// through `GetParamAttributeName`.
//
// Threading: the name map is a function-local static, built on first use (thread-safe) and only
// read afterwards; both functions may be called from any thread.
#pragma once

#include "basictools/stlutils/Fnv1aHash.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace Norvane::WrapperLib {

enum ParamAttribute : uint32_t
{
    kAttrName,
    kAttrDisplayName,
    kAttrShortDisplayName,
    kAttrGroupName,
    kAttrParentGroupName,
    kAttrTextDesc,
    kAttrProcessorInstance,
    kAttrProcessorParamName,
    kAttrUnit,
    kAttrResetable,
    kAttrResetValNorm,
    kAttrDefaultValNorm,
    kAttrDefaultValNormEval,
    kAttrDefaultValMapped,
    kAttrDefaultItem,
    kAttrMidiAssignable,
    kAttrMidiPrefixName,
    kAttrMappable,
    kAttrMappingParam,
    kAttrNbMapping,
    kAttrMappedSlot,
    kAttrMapAssignable,
    kAttrIsMappingParam,
    kAttrIsMappingAmountParam,
    kAttrIsMappingAmountEnvParam,
    kAttrIsMappingBaseValueParam,
    kAttrIsMappingTotalValueParam,
    kAttrIsMappingMinValueParam,
    kAttrIsMappingMaxValueParam,
    kAttrMappableParam,
    kAttrMappingIndex,
    kAttrIsMacroNameParam,
    kAttrIgnoreOnLoad,
    kAttrResetOnLoad,
    kAttrNotSetModified,
    kAttrSendAtEndLoading,
    kAttrSingleId,
    kAttrEngineListener,
    kAttrCanLoseMessageFromProcessor,
    kAttrStream,
    kAttrOptimizeSave,
    kAttrOptimizeLoad,
    kAttrOptimizeSaveLoad,
    kAttrHideOnMono,
    kAttrDataSize,
    kAttrVariableSize,
    kAttrDataInitVal,
    kAttrDataInitType,
    kAttrVstNoFlag,
    kAttrBypass,
    kAttrAutomatable,
    kAttrMidiCC,
    kAttrIsMeterValue,
    kAttrIsProgramChange,
    kAttrSavedInState,
    kAttrSavedInPreset,
    kAttrSavedInPrefFile,
    kAttrSavedInPresetIfUserChangeMacro,
    kAttrTransmittedToProcessor,
    kAttrUpdatePresetChangeFromEngine,
    kAttrHistoryIgnoreFromUI,
    kAttrHistoryIgnoreFromProcessor,
    kAttrIsFileIndexer,
    kAttrIndexerMaxPathsCount,
    kAttrIsAudioSampleObject,
    kAttrDefaultSamplePath,
    kAttrIsAudioSamplePath,
    kAttrRpnScaleFactor,
    kAttrRealtimeMidi,
    kAttrMapping,
    kAttrMappingMin,
    kAttrMappingMax,
    kAttrMappingPrecision,
    kAttrMappingPrecisionFinetune,
    kAttrMappingFlipped,
    kAttrMappingTable,
    kAttrParamTransferTarget,
    kAttrPreprocessor,
    kAttrSharedByPreAndProcessor,
    kAttrSendToPreproDuringTransition,
    kAttrTriggerTransition,
    kParamAttributeCount
};

using ParamAttributeMap = std::unordered_map<std::string, ParamAttribute, stlutils::NameHash, std::equal_to<>>;

// Name -> number of the 81 attributes.
const ParamAttributeMap& ParamAttributeIndex();
// The name of attribute `attribute` (empty past the last one).
const std::string& GetParamAttributeName(uint32_t attribute);

} // namespace Norvane::WrapperLib
