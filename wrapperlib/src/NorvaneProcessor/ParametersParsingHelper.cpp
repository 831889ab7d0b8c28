#include "wrapperlib/src/NorvaneProcessor/ParametersParsingHelper.h"

#include "basictools/stlutils/CException.h"
#include "wrapperlib/src/Params/ParamIds.h"

#include <utility>

namespace Norvane::WrapperLib {

ContentLoader::ParametersParsingHelper::ParametersParsingHelper(InstrumentParamDesc& descriptors, bool isVst,
                                                                bool primaryLoad, bool allowAssignableInternalParam,
                                                                bool midiAssignableByDefault)
    : mDescriptors(descriptors),
      mIsVst(isVst),
      mPrimaryLoad(primaryLoad),
      mAllowAssignableInternalParam(allowAssignableInternalParam),
      mMidiAssignableByDefault(midiAssignableByDefault)
{
}

void ContentLoader::ParametersParsingHelper::OnParamRead(ParamDescriptor& /*descriptor*/)
{
}

void ContentLoader::ParametersParsingHelper::AddParam(const ParamDescriptor& descriptor)
{
    AddParamImpl(descriptor);
}

void ContentLoader::ParametersParsingHelper::AddParam(ParamDescriptor&& descriptor)
{
    AddParamImpl(std::move(descriptor));
}

template <typename Descriptor>
void ContentLoader::ParametersParsingHelper::AddParamImpl(Descriptor&& descriptor)
{
    ParamDescriptor named = std::forward<Descriptor>(descriptor);
    if (named.mDisplayName.empty())
        named.mDisplayName = named.mName;

    if (mIsVst)
    {
        // Hosts list parameters in index order and stop automating at the first one that cannot
        // be automated, so every automatable parameter must come before the others.
        const bool automatable = (named.mHostFlags & kHostFlagCanAutomate) != 0;
        if (!mPreviousAutomatable && automatable)
            NORVANE_THROW("Parameter " + named.mName +
                          " can't be automatable because the previous parameter  is non automatable.");
        if (!automatable)
            mPreviousAutomatable = false;
        const auto localIndex = static_cast<uint32_t>(mDescriptors.mVstParamDescriptors.size());
        mDescriptors.AddDescriptor(mDescriptors.mVstParamDescriptors, std::move(named), localIndex);
    }
    else
    {
        const uint32_t localIndex =
            kInternalParamIdBit | static_cast<uint32_t>(mDescriptors.mInternalParamDescriptors.size());
        mDescriptors.AddDescriptor(mDescriptors.mInternalParamDescriptors, std::move(named), localIndex);
    }
}

} // namespace Norvane::WrapperLib
