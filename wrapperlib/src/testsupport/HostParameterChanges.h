// HostParameterChanges: the host side of IParameterChanges / IParamValueQueue for tests that call
// a plug-in's process directly: one queue per parameter id, points in the order added.
//
// Stack objects: reference counting is answered but never deletes. Test support only; never
// linked into a module.
#pragma once

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace Norvane::testing {

class HostParamValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit HostParamValueQueue(Steinberg::Vst::ParamID id) : mId(id) {}
    virtual ~HostParamValueQueue() = default;

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() SMTG_OVERRIDE { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() SMTG_OVERRIDE { return static_cast<Steinberg::int32>(mPoints.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) SMTG_OVERRIDE
    {
        if (index < 0 || index >= getPointCount())
            return Steinberg::kResultFalse;
        sampleOffset = mPoints[static_cast<size_t>(index)].first;
        value = mPoints[static_cast<size_t>(index)].second;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) SMTG_OVERRIDE
    {
        index = getPointCount();
        mPoints.emplace_back(sampleOffset, value);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IParamValueQueue)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IParamValueQueue::iid, Steinberg::Vst::IParamValueQueue)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    Steinberg::Vst::ParamID mId;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> mPoints;
};

class HostParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    virtual ~HostParameterChanges() = default;

    // Adds one point to the queue of `id` (made on first use).
    void Add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value)
    {
        Steinberg::int32 index = 0;
        Steinberg::int32 ignored = 0;
        if (HostParamValueQueue* queue = static_cast<HostParamValueQueue*>(addParameterData(id, index)))
            queue->addPoint(sampleOffset, value, ignored);
    }
    void Clear() { mQueues.clear(); }

    Steinberg::int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE { return static_cast<Steinberg::int32>(mQueues.size()); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) SMTG_OVERRIDE
    {
        if (index < 0 || index >= getParameterCount())
            return nullptr;
        return mQueues[static_cast<size_t>(index)].get();
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) SMTG_OVERRIDE
    {
        for (size_t i = 0; i < mQueues.size(); ++i)
            if (mQueues[i]->getParameterId() == id)
            {
                index = static_cast<Steinberg::int32>(i);
                return mQueues[i].get();
            }
        index = getParameterCount();
        mQueues.push_back(std::make_unique<HostParamValueQueue>(id));
        return mQueues.back().get();
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IParameterChanges)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IParameterChanges::iid, Steinberg::Vst::IParameterChanges)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    std::vector<std::unique_ptr<HostParamValueQueue>> mQueues;
};

} // namespace Norvane::testing
