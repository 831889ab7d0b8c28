#include "engine/voices/arpeggiator/BarReseter.h"

namespace Norvane::dsp {

BarReseter::BarReseter(bool hardFollow, const std::vector<float>& syncTable)
    : IGenerator("BarReseter", 0, 0, kNumParams)
{
    SetNormalizedValue(kControlRate, 1.0f);
    SetNormalizedValue(kMidiSync, 1.0f);
    SetNormalizedValue(kGateIn, 1.0f);
    SetNormalizedValue(kSppHardFollow, hardFollow ? 1.0f : 0.0f);
    SetPlainValue(kMode, static_cast<float>(kModeFree));
    SetSyncTable(syncTable);
}

BarReseter::~BarReseter() = default;

void BarReseter::ResetState(bool full)
{
    mResyncPending = true;
    IGenerator::ResetState(full);
}

bool BarReseter::Render(ProcessContext& context)
{
    mResetFlag = TriggerBuffer()[0] > 0.5f;
    mResyncFlag = context.mSongPosition >= 0.0f && mResyncPending && mParams[kSppHardFollow].GetNormalized() > 0.5f;
    mResyncPending = false;
    return true;
}

} // namespace Norvane::dsp
