// A content loader for tests of the read's frame (root, processors, constants, definitions): it
// skips the parameter sections and adds only the two parameters a primary read must have, so that
// such tests need neither sections nor a main processor.
#pragma once

#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"

#include <string>
#include <vector>

namespace Norvane::WrapperLib::testing {

class FrameOnlyContentLoader : public ContentLoader
{
public:
    FrameOnlyContentLoader(int32_t instrumentId, bool primaryLoad, std::vector<std::string> midiControllerNames)
        : ContentLoader(instrumentId, primaryLoad, std::move(midiControllerNames))
    {
    }

    void ReadParameters() override
    {
        InstrumentParamDesc& descriptors = InstrumentParamDescArray::GetInstance()->Find(GetInstrumentId());
        for (const char* name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"})
        {
            ParamDescriptor descriptor;
            descriptor.mName = name;
            descriptors.AddDescriptor(descriptors.mVstParamDescriptors, descriptor,
                                      static_cast<uint32_t>(descriptors.mVstParamDescriptors.size()));
        }
    }
};

} // namespace Norvane::WrapperLib::testing
