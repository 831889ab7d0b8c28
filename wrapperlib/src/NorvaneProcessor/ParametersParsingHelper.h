// ContentLoader::ParametersParsingHelper: the state of one parameters pass of the content loader:
// the descriptor set being filled, whether the VST or the internal section is read, and the
// automatable-order rule of the VST list.
//
//     auto helper = loader.CreateParametersParsingHelper(descriptors, true, primary, allow, midi);
//     helper->AddParam(descriptor);   // next VST index (or next internal index with bit 31)
//
// `AddParam` fills an empty display name with the name, refuses an automatable VST parameter
// after a non-automatable one, and registers the descriptor under its local index
// (`InstrumentParamDesc::AddDescriptor`; a duplicate name throws CException).
//
// Threading: belongs to one content read, on the thread that performs it.
#pragma once

#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"
#include "wrapperlib/src/Params/InstrumentParamDesc.h"

#include <string>

namespace Norvane::WrapperLib {

class ContentLoader::ParametersParsingHelper
{
public:
    ParametersParsingHelper(InstrumentParamDesc& descriptors, bool isVst, bool primaryLoad,
                            bool allowAssignableInternalParam, bool midiAssignableByDefault);
    virtual ~ParametersParsingHelper() = default;

    ParametersParsingHelper(const ParametersParsingHelper&) = delete;
    ParametersParsingHelper& operator=(const ParametersParsingHelper&) = delete;

    // Called by the block walk for each parameter it read, before the parameter is added.
    virtual void OnParamRead(ParamDescriptor& descriptor);

    void AddParam(const ParamDescriptor& descriptor);
    void AddParam(ParamDescriptor&& descriptor);

    InstrumentParamDesc& mDescriptors; // not owned
    bool mIsVst = true;
    bool mPrimaryLoad = true;
    // True while every VST parameter added so far can be automated.
    bool mPreviousAutomatable = true;
    bool mAllowAssignableInternalParam = false;
    bool mMidiAssignableByDefault = true;
    // The processor of parameters without "processor_instance".
    std::string mMainProcessorInstance;

private:
    template <typename Descriptor>
    void AddParamImpl(Descriptor&& descriptor);
};

} // namespace Norvane::WrapperLib
