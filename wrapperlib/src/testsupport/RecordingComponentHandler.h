// RecordingComponentHandler: a host's IComponentHandler that records, in order, every beginEdit,
// performEdit, endEdit and restartComponent the plug-in sends.
//
// A stack object: reference counting is answered but never deletes. Test support only; never
// linked into a module.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <mutex>
#include <string>
#include <vector>

namespace Norvane::testing {

class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    enum class Kind { BeginEdit, PerformEdit, EndEdit, RestartComponent };

    struct Call
    {
        Kind mKind;
        Steinberg::Vst::ParamID mId = 0;       // edits
        Steinberg::Vst::ParamValue mValue = 0; // performEdit
        Steinberg::int32 mFlags = 0;           // restartComponent

        bool operator==(const Call&) const = default;
    };

    virtual ~RecordingComponentHandler() = default;

    std::vector<Call> Calls() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCalls;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.clear();
    }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) SMTG_OVERRIDE
    {
        return Record({Kind::BeginEdit, id, 0, 0});
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) SMTG_OVERRIDE
    {
        return Record({Kind::PerformEdit, id, valueNormalized, 0});
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) SMTG_OVERRIDE
    {
        return Record({Kind::EndEdit, id, 0, 0});
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) SMTG_OVERRIDE
    {
        return Record({Kind::RestartComponent, 0, 0, flags});
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IComponentHandler::iid, Steinberg::Vst::IComponentHandler)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    Steinberg::tresult Record(const Call& call)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back(call);
        return Steinberg::kResultOk;
    }

    mutable std::mutex mMutex;
    std::vector<Call> mCalls;
};

} // namespace Norvane::testing
