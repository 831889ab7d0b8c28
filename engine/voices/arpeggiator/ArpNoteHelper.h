// ArpNoteHelper<0>: answers an arpeggiator's question how many voices now play a note number, by
// looking through the voice manager's voice records.
//
// The multi-arpeggiator owns four (one per arpeggiator) and enables them at construction; the
// product processor gives each a view of the voice manager's 8 records. While disabled, or without
// a view, CountPlaying answers 0. Audio thread; no allocation.
#pragma once

#include "engine/voices/NoteInfo.h"
#include "engine/voices/arpeggiator/Arpeggiator.h"

#include <cstdint>

namespace Norvane::engine {

template <int Variant>
class ArpNoteHelper : public Arpeggiator::INoteHelper
{
public:
    using VoiceRecord = VoiceInfoT<NoteInfo>;

    uint8_t CountPlaying(uint8_t note) override
    {
        if (!mEnabled || mVoices == nullptr)
            return 0;
        uint8_t count = 0;
        for (uint32_t v = 0; v < mVoiceCount; ++v)
            if (mVoices[v].mInfo.mNote == note && mVoices[v].mActive)
                ++count;
        return count;
    }

    void SetEnabled(bool enabled) noexcept { mEnabled = enabled; }
    bool IsEnabled() const noexcept { return mEnabled; }
    /// Points the helper at count voice records (not owned; they must outlive the helper's use).
    void SetVoiceView(const VoiceRecord* voices, uint32_t count) noexcept
    {
        mVoices = voices;
        mVoiceCount = voices != nullptr ? count : 0;
    }
    const VoiceRecord* GetVoices() const noexcept { return mVoices; }
    uint32_t GetVoiceCount() const noexcept { return mVoiceCount; }

private:
    bool mEnabled = false;
    const VoiceRecord* mVoices = nullptr;
    uint32_t mVoiceCount = 0;
};

} // namespace Norvane::engine
