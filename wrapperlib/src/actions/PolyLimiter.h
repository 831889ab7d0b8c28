// PolyLimiter ("poly_limiter" in the actions file): keeps the polyphony of the instrument in one
// processor slot within a per-instrument voice budget, for single-part and for multi-part use.
//
//     <poly_limiter poly_display_param="Voices Display">
//       <instrument name="..." poly_param="Poly" unison_param="Unison" unison_on_param="Unison On"
//                   max_voices_single="16" max_voices_multi="8" budget="4000">
//         <param name="Voice Mode" scaled_value="1"/>
//       </instrument>
//     </poly_limiter>
//
// When the user asks for more voices than allowed, the limiter computes reduced poly, unison and
// unison-on values. The host-visible parameters keep the user's setting; the plug-in object sends
// the reduced values to the engine in place of the user's (`GetLimitedValue`). The limiter also
// writes the slot's reserved internal parameters "PolyLimiter" (maximum voices / 512), "PolyBudget"
// (budget * 0.001) and "PolyMaxAllowedCPU" (min(load, 100) * 0.01), writes the forced parameters of
// an instrument and keeps an optional display parameter (slot 0) showing the effective voices.
//
// A voice parameter must be discrete; each of its values stands for a number of voices: 1 when the
// value name contains "mono" or "legato" (any case), else the integer from the name's first digit
// on ("Poly 6" is 6), else the value's processor value plus one. A parameter with no values, or
// one that is not discrete, counts as absent (logged).
//
// Unlike the other actions the plug-in object keeps at most one limiter per slot: the first one
// read for a slot; a later one is dropped.
//
// Threading: `Create` and `SetInstrument` run on the thread that initialises, binds or terminates
// the plug-in object; notifications on the message thread. `GetLimitedValue` may be called from
// any thread, also while the others run: it reads only atomics, takes no lock, allocates nothing
// and never throws.
#pragma once

#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/IParamAction.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class IParamActionHost;

class PolyLimiter : public IParamAction
{
public:
    struct ForcedParam
    {
        std::string mName;
        float mScaledValue = 0.0f;
    };

    // The limits of one instrument in one mode (single-part or multi-part).
    struct InstrumentLimits
    {
        std::string mPolyParam;
        std::string mPolyOnParam;
        std::string mUnisonParam;
        std::string mUnisonOnParam;
        std::string mOutputPolyParam;
        int32_t mMaxVoices = 0; // 0: no limit
        int32_t mBudget = 0;
        float mMaxAllowedCpu = 0.0f; // percent
        bool mPolyOnInverted = false; // the name came from "poly_off_param"
        std::vector<ForcedParam> mForcedParams;
    };

    // Reads the element; `fileSlot` is the slot whose actions file is read ("slot_id" defaults to
    // it). Throws CException for an unknown instrument name, a single/multi pair given by half, a
    // missing required attribute, a number above its maximum or a "slot_id" above 2.
    static std::unique_ptr<PolyLimiter> Create(xml_tools::Node& element, uint32_t fileSlot, IParamActionHost& host,
                                               JuceNorvaneLib::DeclarativeUI::SShared& shared);

    ~PolyLimiter() override;

    // Applies the limits of the instrument (index in the instrument table) for the mode; 0 only
    // releases. Throws CException when a poly parameter of slot 0 is host-visible.
    void SetInstrument(uint32_t instrumentIndex, bool multiPart);

    // The value to send to the engine in place of the user's for the poly, unison and unison-on
    // parameters; nothing for other ids. Real-time safe.
    std::optional<float> GetLimitedValue(uint32_t paramId) const;

    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override;

    uint32_t GetSlot() const { return mSlot; }
    uint32_t GetOrigin() const { return mOrigin; }
    int32_t GetMaxVoices() const { return mMaxVoices; }
    const std::map<uint32_t, std::pair<InstrumentLimits, InstrumentLimits>>& GetLimitsByInstrument() const
    {
        return mLimitsByInstrument;
    }

private:
    // A resolved voice parameter: its id (kNoParamId when absent) and its voice list.
    struct VoiceParam
    {
        uint32_t mId;
        std::vector<int32_t> mVoices;
    };

    PolyLimiter(uint32_t slot, IParamActionHost& host);

    VoiceParam ResolveVoiceParam(const std::string& name, uint32_t slot, bool internalOnly, bool listen);
    uint32_t ResolveSwitch(const std::string& name);
    void Release();
    // `resendPoly`: resend the poly parameter even when its limited value did not change (a newly
    // applied instrument); the limited value itself never takes a placeholder that the engine
    // forwarding could read.
    void UpdateLimits(bool resendPoly);
    void UpdateDisplay(int32_t voices);
    float ValueOf(uint32_t paramId) const;
    void Write(uint32_t paramId, float value);
    void WriteReserved(size_t index, float value);
    void Resend(uint32_t paramId);

    uint32_t mSlot;
    VoiceParam mDisplay{};
    uint32_t mOrigin = 0;
    IParamActionHost& mHost;
    std::map<uint32_t, std::pair<InstrumentLimits, InstrumentLimits>> mLimitsByInstrument;
    uint32_t mInstrumentIndex = 0;

    // The ids that GetLimitedValue answers for and the values it gives: atomics, since the
    // engine forwarding reads them while the binding thread and the message thread change them.
    std::atomic<uint32_t> mPolyId;
    std::atomic<uint32_t> mUnisonId;
    std::atomic<uint32_t> mUnisonOnId;
    std::atomic<float> mLimitedPoly{0.0f};
    std::atomic<float> mLimitedUnison{0.0f};
    std::atomic<float> mLimitedUnisonOn{0.0f};

    std::vector<int32_t> mPolyVoices;
    std::vector<int32_t> mUnisonVoices;
    uint32_t mPolyOnId;
    bool mPolyOnInverted = false;
    VoiceParam mOutputPoly{};
    int32_t mMaxVoices = 0;
};

} // namespace Norvane::WrapperLib
