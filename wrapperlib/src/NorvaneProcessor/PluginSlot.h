// PluginSlot: one processor slot record of the engine manager: the handler (which owns the
// processor), the processor descriptor it was made for, whether its parameters still need
// binding, and the sample rate and host block size last applied to it.
//
// Records are move-only: a processor leaves a record only by a move (into another record, the
// engine cache or the release queue), never by being destroyed where it stands, so the audio
// thread can hand a processor on in constant time. A moved-from record is empty:
// {null, -1, true, 0, none}. Destroying a record destroys its handler and so its processor.
//
// Threading: a record belongs to whoever holds its slot's lock (PlugInsManager); no lock inside.
#pragma once

#include "wrapperlib/src/NorvaneProcessor/PlugInHandler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace Norvane::WrapperLib {

struct PluginSlot
{
    std::unique_ptr<PlugInHandler> mHandler;
    int32_t mProcessorId = -1;
    bool mNeedsBinding = true;
    float mSampleRate = 0.0f;
    std::optional<uint32_t> mHostBlockSize;

    PluginSlot() = default;
    PluginSlot(const PluginSlot&) = delete;
    PluginSlot& operator=(const PluginSlot&) = delete;
    PluginSlot(PluginSlot&& other) noexcept { Swap(other); }
    PluginSlot& operator=(PluginSlot&& other) noexcept
    {
        if (this != &other)
        {
            PluginSlot outgoing;
            Swap(outgoing);   // the old content dies with `outgoing`
            Swap(other);
        }
        return *this;
    }

    /// Exchanges all five fields.
    void Swap(PluginSlot& other) noexcept
    {
        std::swap(mHandler, other.mHandler);
        std::swap(mProcessorId, other.mProcessorId);
        std::swap(mNeedsBinding, other.mNeedsBinding);
        std::swap(mSampleRate, other.mSampleRate);
        std::swap(mHostBlockSize, other.mHostBlockSize);
    }

    /// Moves the content out, leaving this record empty.
    PluginSlot Take() noexcept { return std::move(*this); }
};

} // namespace Norvane::WrapperLib
