// ActionTestFixture: the set-up every parameter-action test shares. It owns a TestInstrument, the
// TestParamManager and FakeParamActionHost built on it, the layout's shared context (SShared) and
// the XML document the action under test was read from (kept alive while the action lives).
// A test derives from it, adds its parameters to mInstrument, puts the instrument in a slot and
// writes its own Create with the action's own arguments:
//
//     class ParamForcerTest : public ActionTestFixture
//     {
//     protected:
//         ParamForcerTest() { mSync = mInstrument.AddVstFloat("Osc Sync", 0.0f); UseInstrumentInSlot(0); }
//         std::unique_ptr<ParamForcer> Create(const std::string& xml)
//         {
//             return ParamForcer::Create(Parse(xml), SlotResolver(), mHost, mShared);
//         }
//         std::string CreateError(const std::string& xml) { return ErrorOf([&] { Create(xml); }); }
//     };
//
// Test support only; single-threaded.
#pragma once

#include "basictools/stlutils/CException.h"
#include "basictools/xml/XMLDocument.h"
#include "basictools/xml/XMLTools.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"
#include "wrapperlib/src/testsupport/FakeParamActionHost.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Norvane::WrapperLib::testing {

class ActionTestFixture : public ::testing::Test
{
protected:
    // Parses `xml` into mDocument (replacing the previous one) and returns its root element.
    rapidxml::xml_node<>& Parse(const std::string& xml)
    {
        mDocument = xml_tools::ParseString(xml, false);
        return *mDocument->GetRoot();
    }

    void UseInstrumentInSlot(uint32_t slot) { mManager.SetSlotInstrument(slot, mInstrument.GetId()); }

    // Resolves parameter names of mInstrument as seen from `slot`.
    ParamIdResolver SlotResolver(uint32_t slot = 0) const { return ParamIdResolver(slot, mInstrument.GetId()); }

    // The message of the CException `create` throws without its "(file:line)" tail, or
    // "no exception".
    template <class Function>
    static std::string ErrorOf(Function&& create)
    {
        try
        {
            std::forward<Function>(create)();
        }
        catch (const CException& error)
        {
            return WithoutSourceLocation(error.what());
        }
        return "no exception";
    }

    // Cuts the "(file:line)" tail a CException's message ends with.
    static std::string WithoutSourceLocation(const std::string& message)
    {
        return message.substr(0, message.rfind('('));
    }

    void Set(uint32_t id, float value, uint32_t origin = kOriginHost)
    {
        mManager.SetParamValue(origin, id, ParamValue(value));
    }
    float ValueOf(uint32_t id) const { return mManager.GetParamInterface(id).GetValue().GetFloat(); }

    TestInstrument mInstrument;
    TestParamManager mManager;
    FakeParamActionHost mHost{mManager};
    JuceNorvaneLib::DeclarativeUI::SShared mShared;
    std::unique_ptr<XMLDocument> mDocument;
};

} // namespace Norvane::WrapperLib::testing
