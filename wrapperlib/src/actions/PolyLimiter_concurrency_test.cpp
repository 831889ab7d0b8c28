#include "wrapperlib/src/actions/PolyLimiter.h"

#include "basictools/xml/XMLDocument.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "wrapperlib/src/testsupport/FakeParamActionHost.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

// The engine forwarding reads the limited values while the binding thread re-applies the
// instrument and the message thread delivers poly and unison changes.
TEST(PolyLimiterConcurrency, LimitedValuesAreReadWhileTheLimitsChange)
{
    TestInstrument instrument;
    instrument.AddReservedParams();
    auto addList = [&](const std::string& name, const std::vector<std::string>& names) {
        ParamDescriptor descriptor = TestInstrument::MakeFloatDescriptor(name, 0.0f);
        ItemList& list = instrument.GetDescriptors().AttachNewValueList(descriptor);
        list.mNames = names;
        list.mValues.assign(names.size(), 0);
        return instrument.AddInternal(std::move(descriptor));
    };
    const uint32_t poly = addList("Poly", {"Mono", "2", "4", "8", "16"});
    const uint32_t unison = addList("Unison", {"1", "2", "4", "8"});
    const uint32_t unisonOn = instrument.AddInternalFloat("Unison On", 1.0f);

    TestParamManager manager;
    manager.SetSlotInstrument(0, instrument.GetId());
    FakeParamActionHost host(manager);
    JuceNorvaneLib::DeclarativeUI::SShared shared;
    const std::string name = JuceNorvaneLib::InstrumentTable::GetDisplayName(103, true);
    auto document = xml_tools::ParseString(R"(<poly_limiter><instrument name=")" + name +
                                               R"(" poly_param="Poly" unison_param="Unison" unison_on_param="Unison On")"
                                               R"( max_voices_single="8" max_voices_multi="4"/></poly_limiter>)",
                                           false);
    auto limiter = PolyLimiter::Create(*document->GetRoot(), 0, host, shared);
    limiter->SetInstrument(103, false);

    std::atomic<bool> stop{false};
    std::atomic<int> outOfRange{0};
    std::thread engine([&] {
        while (!stop.load())
            for (const uint32_t id : {poly, unison, unisonOn})
                if (const std::optional<float> value = limiter->GetLimitedValue(id))
                    if (!(*value >= 0.0f && *value <= 1.0f))
                        ++outOfRange;
    });

    for (int round = 0; round < 2000; ++round)
    {
        manager.SetParamValue(kOriginHost, poly, ParamValue(static_cast<float>(round % 5) / 4.0f));
        manager.SetParamValue(kOriginHost, unison, ParamValue(static_cast<float>(round % 4) / 3.0f));
        manager.SetParamValue(kOriginHost, unisonOn, ParamValue(static_cast<float>(round % 2)));
        limiter->SetInstrument(round % 7 == 0 ? 0 : 103, round % 3 == 0);
    }
    stop = true;
    engine.join();
    EXPECT_EQ(outOfRange.load(), 0);
}
