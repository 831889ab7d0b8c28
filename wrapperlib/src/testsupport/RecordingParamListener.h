// RecordingParamListener: an IParamListener that records every notification it hears (parameter id,
// float value, origin) in order, for tests of who writes what with which origin.
//
//     RecordingParamListener listener;
//     manager.AddParamListener(cutoff, &listener);
//     ...
//     EXPECT_EQ(listener.mCalls.back().mOrigin, kOriginHost);
//
// Test support only. Not synchronised: notifications must come on the thread that reads mCalls.
#pragma once

#include "wrapperlib/src/Params/IParamListener.h"
#include "wrapperlib/src/Params/ParamValue.h"

#include <cstdint>
#include <vector>

namespace Norvane::WrapperLib::testing {

class RecordingParamListener : public IParamListener
{
public:
    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override
    {
        mCalls.push_back({paramId, value.GetFloat(), origin});
    }

    struct Call
    {
        uint32_t mParamId;
        float mValue;
        uint32_t mOrigin;
    };
    std::vector<Call> mCalls;
};

} // namespace Norvane::WrapperLib::testing
