// The plug-in object's parameter sets and its parameter access interface: lookups by id, the
// reserved parameter tables, listener registration and slot refreshes.
#include "wrapperlib/src/VST3/BaseController.h"

#include "jucenorvanelib/src/Preset/PresetData.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/Params/VersionnedPresetConverter.h"
#include "wrapperlib/src/testsupport/TestBaseController.h"
#include "wrapperlib/src/testsupport/TestHostApplication.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

using namespace Steinberg;
using testing::TestBaseController;
using testing::TestInstrument;

class RecordingListener : public IParamListener
{
public:
    void ParamChangedNotification(uint32_t paramId, const ParamValue& /*value*/, uint32_t origin) override
    {
        mChanges.push_back({paramId, origin});
    }
    std::vector<std::pair<uint32_t, uint32_t>> mChanges;
};

// The exception text of a call, or "" when it does not throw std::out_of_range.
template <typename Call>
std::string OutOfRangeText(Call call)
{
    try
    {
        call();
    }
    catch (const std::out_of_range& error)
    {
        return error.what();
    }
    return {};
}

class BaseControllerParamsTest : public ::testing::Test
{
protected:
    BaseControllerParamsTest()
    {
        mCutoff = mInstrument.AddVst(WithPresetFlag("Cutoff", false));
        mPreset = mInstrument.AddVst(WithPresetFlag("Drive", true));
        ParamDescriptor tone = WithPresetFlag("Tone", true);
        tone.mFlags.Set(ParamFlag::OptimizeLoad);
        mTone = mInstrument.AddVst(std::move(tone));
        mState = mInstrument.AddInternalFloat("State", 0.0f);
        mInstrument.AddReservedParams();
        mInstrument.AddInternalFloat("PresetLoading", 0.0f);
        mController = new TestBaseController(mInstrument.GetId(), mFolder.Path() / "resources");
    }

    ~BaseControllerParamsTest() override
    {
        mController->terminate();
        mController->release();
    }

    static ParamDescriptor WithPresetFlag(const std::string& name, bool savedInPreset)
    {
        ParamDescriptor descriptor = TestInstrument::MakeFloatDescriptor(name, 0.25f);
        descriptor.mFlags.Set(ParamFlag::SavedInPreset, savedInPreset);
        return descriptor;
    }

    void Initialize() { ASSERT_EQ(mController->initialize(&mHost), kResultOk); }

    Norvane::testing::TempFolder mFolder;
    Norvane::testing::TestHostApplication mHost{"Kestrel Test Host"};
    TestInstrument mInstrument;
    TestInstrument mPart; // an instrument for slots 1 and 2
    uint32_t mCutoff = 0;
    uint32_t mPreset = 0;
    uint32_t mTone = 0; // saved in presets, announced only when changed
    uint32_t mState = 0;
    TestBaseController* mController = nullptr;
};

TEST_F(BaseControllerParamsTest, NoParameterIdThrowsWithoutALookup)
{
    Initialize();
    Norvane::testing::LogCapture log;
    EXPECT_EQ(OutOfRangeText([&] { mController->GetParamInterface(kNoParamId); }),
              "ParamInterface 4294967295 not found");
    EXPECT_FALSE(log.Contains("Param not found (wrong id) "));
    EXPECT_TRUE(log.Contains("paraminterface is null "));
}

TEST_F(BaseControllerParamsTest, UnknownIdsAreNotFoundAndLogTheLookup)
{
    Initialize();
    const auto internalCount = static_cast<uint32_t>(mInstrument.GetDescriptors().mInternalParamDescriptors.size());
    const uint32_t pastInternal = MakeInternalParamId(0, internalCount);
    EXPECT_NO_THROW(mController->GetParamInterface(MakeInternalParamId(0, internalCount - 1)));

    Norvane::testing::LogCapture log;
    EXPECT_EQ(OutOfRangeText([&] { mController->GetParamInterface(pastInternal); }),
              "ParamInterface " + std::to_string(pastInternal) + " not found");
    const std::string lookup = "Param not found (wrong id) \n[LOG] ## inParamId = " + std::to_string(pastInternal)
                               + "\n[LOG] ## InternalParamIds::GetParamIndex(inParamId) = "
                               + std::to_string(internalCount)
                               + "\n[LOG] ## inSlotData.mSlot->mInternalParameters.size() = "
                               + std::to_string(internalCount)
                               + "\n[LOG] ## inSlotData.mVstParameters->getParameterCount() = "
                               + std::to_string(mController->getParameterCount())
                               + "\n[LOG] ## inSlotData.mSlot->mInstrumentUI = \n[LOG] ## inSlotData.mSlotId = 0";
    EXPECT_TRUE(log.Contains(lookup)) << log.Text();

    const auto vstCount = static_cast<uint32_t>(mController->getParameterCount());
    EXPECT_THROW(mController->GetParamInterface(vstCount), std::out_of_range);
    EXPECT_THROW(mController->GetParamInterface(MakeVstParamId(3, 0)), std::out_of_range);
}

TEST_F(BaseControllerParamsTest, VstIdsOfSlotZeroAndOfAPartSlot)
{
    mPart.AddVstFloat("Level", 0.75f);
    mPart.AddVstFloat("Pan", 0.5f);
    Initialize();
    EXPECT_EQ(mController->GetParamInterface(mCutoff).GetName(), "Cutoff");
    ASSERT_TRUE(mController->BuildSlot(1, mPart.GetId()));
    // Local index 1: slot 0's "Drive" by the id itself, slot 1's "Pan" as id - 1000000 in its list.
    EXPECT_EQ(mController->GetParamInterface(1).GetName(), "Drive");
    EXPECT_EQ(mController->GetParamInterface(MakeVstParamId(1, 1)).GetName(), "Pan");
    EXPECT_EQ(mController->GetParamInterface(MakeVstParamId(1, 1)).GetId(), 1000001u);
    EXPECT_THROW(mController->GetParamInterface(MakeVstParamId(1, 2)), std::out_of_range);
    // The host sees slot 0's parameters only.
    EXPECT_EQ(mController->getParameterCount(),
              static_cast<int32>(mInstrument.GetDescriptors().mVstParamDescriptors.size()));
}

TEST_F(BaseControllerParamsTest, ReservedLookupsOutsideTheTablesReportNotPresent)
{
    Initialize();
    EXPECT_EQ(mController->GetReservedVstParamId(34, 0), std::nullopt);
    EXPECT_EQ(mController->GetReservedInternalParamId(0, 3), std::nullopt);
    EXPECT_EQ(mController->GetOptionalReservedParamId(69, 0), std::nullopt);
    EXPECT_TRUE(mController->HasReservedVstParam(ReservedVstParam::kVSTProgramChange0, 0));
    EXPECT_FALSE(mController->HasReservedVstParam(ReservedVstParam::kVSTProgramChange0, 1));
    EXPECT_EQ(OutOfRangeText([&] { mController->GetReservedInternalParamInterface(14, 1); }),
              "ParamInterface for reserved internal GUI Visible not found");
    EXPECT_EQ(OutOfRangeText([&] { mController->GetReservedVstParamInterface(5, 2); }),
              "ParamInterface for reserved vst Browse Preset not found");
    EXPECT_EQ(mController->GetReservedInternalParamInterface(14, 0).GetName(), "GUI Visible");
    EXPECT_EQ(mController->GetOptionalReservedParamInterface(OptionalReservedParam::kMidiEvent, 0), nullptr);
}

TEST_F(BaseControllerParamsTest, BuildingTheSameInstrumentTwiceKeepsTheParameters)
{
    mPart.AddVstFloat("Level", 0.75f);
    mPart.AddInternalFloat("Memory", 0.0f);
    Initialize();
    ASSERT_TRUE(mController->BuildSlot(1, mPart.GetId()));
    const ParamInterface* level = &mController->GetParamInterface(MakeVstParamId(1, 0));
    const ParamInterface* memory = &mController->GetParamInterface(MakeInternalParamId(1, 0));
    RecordingListener listener;
    mController->AddParamListener(MakeVstParamId(1, 0), &listener);

    ASSERT_TRUE(mController->BuildSlot(1, mPart.GetId()));
    EXPECT_EQ(&mController->GetParamInterface(MakeVstParamId(1, 0)), level);
    EXPECT_EQ(&mController->GetParamInterface(MakeInternalParamId(1, 0)), memory);
    EXPECT_EQ(listener.GetRegistrationCount(), 1u);

    // Another instrument replaces the slot: its listeners forget their registrations there.
    ASSERT_TRUE(mController->BuildSlot(1, 0));
    EXPECT_EQ(listener.GetRegistrationCount(), 0u);
    EXPECT_EQ(mController->GetSlotInstrumentId(1), 0u);
    EXPECT_THROW(mController->GetParamInterface(MakeVstParamId(1, 0)), std::out_of_range);
}

TEST_F(BaseControllerParamsTest, RegistrationsCountAndUnregisteringUnknownIdsIsLogged)
{
    Initialize();
    RecordingListener listener;
    const uint32_t first = mController->RegisterController(mCutoff, &listener);
    EXPECT_EQ(mController->RegisterController(kNoParamId, &listener), first + 1);
    EXPECT_EQ(mController->RegisterController(mState, &listener), first + 2);

    ASSERT_TRUE(mController->SetParamValue(kOriginBookkeeping, mCutoff, ParamValue(0.75f)));
    ASSERT_EQ(listener.mChanges.size(), 1u);
    EXPECT_EQ(listener.mChanges[0], std::make_pair(mCutoff, uint32_t{kOriginBookkeeping}));

    Norvane::testing::LogCapture log;
    mController->UnregisterController(kNoParamId, &listener);
    EXPECT_TRUE(log.Text().empty()) << log.Text();
    mController->UnregisterController(mCutoff, &listener);
    EXPECT_EQ(listener.GetRegistrationCount(), 1u);

    const uint32_t unknown = MakeInternalParamId(0, 5000);
    mController->UnregisterController(unknown, &listener);
    EXPECT_TRUE(log.Contains("\n[LOG] ## inParamId = " + std::to_string(unknown)
                             + "\n[LOG] ## InternalParamIds::GetParamIndex(inParamId) = 5000BaseControllerParams.cpp:"))
        << log.Text();
    EXPECT_TRUE(log.Contains(" [ Norvane::WrapperLib::BaseController::UnregisterController ] "));

    mController->ChangeRegisteredController(&listener, mState, mCutoff);
    EXPECT_NE(listener.GetRegisteredNotifier(mCutoff), nullptr);
    EXPECT_EQ(listener.GetRegisteredNotifier(mState), nullptr);
}

TEST_F(BaseControllerParamsTest, PresetLoadedRefreshSkipsVstParametersNotSavedInPresets)
{
    Initialize();
    RecordingListener listener;
    mController->AddParamListener(mCutoff, &listener);
    mController->AddParamListener(mPreset, &listener);

    mController->AddParamListener(mTone, &listener);

    mController->MarkForRefresh(0);
    mController->NotifySlotParams(0, 4, {});
    ASSERT_EQ(listener.mChanges.size(), 1u);
    EXPECT_EQ(listener.mChanges[0], std::make_pair(mPreset, 4u));

    // A quiet write leaves "Tone" changed: the next refresh announces it once.
    ASSERT_TRUE(mController->SetParamValue(kOriginPluginQuiet, mTone, ParamValue(0.125f)));
    for (int round = 0; round < 2; ++round)
    {
        listener.mChanges.clear();
        mController->MarkForRefresh(0);
        mController->NotifySlotParams(0, 4, {});
        EXPECT_EQ(listener.mChanges.size(), round == 0 ? 2u : 1u) << round;
    }

    listener.mChanges.clear();
    bool done = false;
    mController->MarkForRefresh(0);
    mController->NotifySlotParams(0, 0, [&] { done = true; });
    EXPECT_EQ(listener.mChanges.size(), 3u); // any other kind announces them all
    EXPECT_TRUE(done);

    // Nothing needs a refresh any more.
    listener.mChanges.clear();
    mController->NotifySlotParams(0, 0, {});
    EXPECT_TRUE(listener.mChanges.empty());
}

TEST_F(BaseControllerParamsTest, PartSlotRefreshRaisesAndLowersPresetLoading)
{
    mPart.AddVstFloat("Level", 0.75f);
    mPart.AddInternalFloat("PresetLoading", 0.0f);
    Initialize();
    ASSERT_TRUE(mController->BuildSlot(1, mPart.GetId()));
    const uint32_t presetLoading = MakeInternalParamId(1, 0);
    RecordingListener listener;
    mController->AddParamListener(presetLoading, &listener);

    Norvane::testing::LogCapture log({"gui"});
    mController->MarkForRefresh(1);
    float during = -1.0f;
    mController->NotifySlotParams(1, 0, [&] { during = mController->GetParamFloatValue(presetLoading); });
    EXPECT_EQ(during, 1.0f);
    EXPECT_EQ(mController->GetParamFloatValue(presetLoading), 0.0f);
    EXPECT_TRUE(log.Contains("[Controller] set param PresetLoading to 1"));
    EXPECT_TRUE(log.Contains("[Controller] set param PresetLoading to 0"));
}

TEST_F(BaseControllerParamsTest, StringValuesAreTheValueBytesAndEmptyForUnknownIds)
{
    Initialize();
    mController->SetParamValue(kOriginHost, mState, ParamValue(0.5f));
    const std::string_view bytes = mController->GetParamStringValue(mState);
    ASSERT_EQ(bytes.size(), 4u);
    float stored = 0.0f;
    std::memcpy(&stored, bytes.data(), 4);
    EXPECT_EQ(stored, 0.5f);
    EXPECT_TRUE(mController->GetParamStringValue(MakeInternalParamId(0, 100000)).empty());
    EXPECT_TRUE(mController->GetParamStringValue(kNoParamId).empty());
}

TEST_F(BaseControllerParamsTest, ThisProductsPresetConverterConvertsNothing)
{
    Initialize();
    Norvane::JuceNorvaneLib::PresetData preset;
    preset.mFloatParams["Cutoff"] = 0.3f;
    EXPECT_EQ(mController->GetPresetConverter().GetVersion(), 1);
    EXPECT_FALSE(mController->ConvertPreset(preset, 0, mInstrument.GetId()));
    EXPECT_FALSE(mController->ConvertPreset(preset, 0, 999999)); // unknown instrument: no descriptors
    ASSERT_EQ(preset.mFloatParams.size(), 1u);
    EXPECT_EQ(preset.mFloatParams.at("Cutoff"), 0.3f);
}

} // namespace
} // namespace Norvane::WrapperLib
