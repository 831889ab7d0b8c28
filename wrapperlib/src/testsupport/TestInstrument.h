// TestInstrument: a small instrument for parameter tests, created in the process-wide descriptor
// table (InstrumentParamDescArray) under an id that no other TestInstrument of the process uses,
// so that tests can run whole or one per process.
//
//     TestInstrument instrument;
//     uint32_t cutoff = instrument.AddVstFloat("Cutoff", 0.5f);           // local index 0
//     uint32_t mode = instrument.AddVstList("Mode", {"A", "B", "C", "D"});
//     uint32_t state = instrument.AddInternalFloat("State", 0.0f);        // bit 31 set
//     instrument.AddReservedParams();                                     // the 34 + 25 reserved
//
// The descriptors stay in the table until the process ends. Test support only.
#pragma once

#include "wrapperlib/src/Params/InstrumentParamDescArray.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ReservedParams.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::WrapperLib::testing {

class TestInstrument
{
public:
    TestInstrument()
        : mId(NextId())
        , mDescriptors(InstrumentParamDescArray::GetInstance()->CreateInstrument(mId))
    {
    }

    int32_t GetId() const { return mId; }
    InstrumentParamDesc& GetDescriptors() { return mDescriptors; }

    // A descriptor named `name`, displayed as `name`, with a float default.
    static ParamDescriptor MakeFloatDescriptor(const std::string& name, float defaultValue)
    {
        ParamDescriptor descriptor;
        descriptor.mName = name;
        descriptor.mDisplayName = name;
        descriptor.mShortDisplayName = name;
        descriptor.mDefaultValue.SetFloat(defaultValue);
        return descriptor;
    }

    // Adds a host-visible descriptor; returns its local index.
    uint32_t AddVst(ParamDescriptor descriptor)
    {
        const auto index = static_cast<uint32_t>(mDescriptors.mVstParamDescriptors.size());
        mDescriptors.AddDescriptor(mDescriptors.mVstParamDescriptors, std::move(descriptor), index);
        return index;
    }

    // Adds an internal descriptor; returns its local index (bit 31 set).
    uint32_t AddInternal(ParamDescriptor descriptor)
    {
        const auto index = static_cast<uint32_t>(mDescriptors.mInternalParamDescriptors.size()) | kInternalParamIdBit;
        mDescriptors.AddDescriptor(mDescriptors.mInternalParamDescriptors, std::move(descriptor), index);
        return index;
    }

    uint32_t AddVstFloat(const std::string& name, float defaultValue)
    {
        return AddVst(MakeFloatDescriptor(name, defaultValue));
    }

    uint32_t AddInternalFloat(const std::string& name, float defaultValue)
    {
        return AddInternal(MakeFloatDescriptor(name, defaultValue));
    }

    uint32_t AddInternalData(const std::string& name, const std::string& bytes)
    {
        ParamDescriptor descriptor = MakeFloatDescriptor(name, 0.0f);
        descriptor.mDefaultValue.SetData(bytes.data(), bytes.size());
        return AddInternal(std::move(descriptor));
    }

    // A discrete host-visible parameter with these value names.
    uint32_t AddVstList(const std::string& name, const std::vector<std::string>& valueNames, float defaultValue = 0.0f)
    {
        ParamDescriptor descriptor = MakeFloatDescriptor(name, defaultValue);
        ItemList& list = mDescriptors.AttachNewValueList(descriptor);
        list.mNames = valueNames;
        for (size_t i = 0; i < valueNames.size(); ++i)
            list.mValues.push_back(static_cast<int32_t>(i));
        return AddVst(std::move(descriptor));
    }

    // The reserved host-visible and internal parameters that the content loader adds to every
    // instrument (float 0), in table order.
    void AddReservedParams()
    {
        for (std::string_view name : kReservedVstParamNames)
            AddVstFloat(std::string(name), 0.0f);
        for (std::string_view name : kReservedInternalParamNames)
            AddInternalFloat(std::string(name), 0.0f);
    }

private:
    static int32_t NextId()
    {
        // Far above the instrument table's ids.
        static std::atomic<int32_t> next{700000};
        return next++;
    }

    int32_t mId;
    InstrumentParamDesc& mDescriptors;
};

} // namespace Norvane::WrapperLib::testing
