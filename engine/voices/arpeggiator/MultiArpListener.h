// MultiArpListener: told by the multi-arpeggiator when the arpeggio restarts and when it stops, so
// that the modulators can follow the arpeggiator. The product processor implements it and
// registers itself; the calls come on the audio thread, from MultiArp::UpdateParameters and
// MultiArp::Process, and must not block.
#pragma once

namespace Norvane::engine {

class MultiArpListener
{
public:
    /// The highest enabled arpeggiator restarted its clock in this block.
    virtual void OnArpeggiatorRestart() = 0;
    /// The arpeggio stopped: the multi-arpeggiator became inactive, or the last key was released.
    virtual void OnArpeggiatorStop() = 0;
    virtual ~MultiArpListener() = default;
};

} // namespace Norvane::engine
