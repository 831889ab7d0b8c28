// The message-thread listener of the plug-in object: which messages it takes, the mono/stereo
// default preset, and work that throws. Everything runs on the test's thread, the message thread.
#include "wrapperlib/src/VST3/BaseController.h"

#include "wrapperlib/src/Params/IParamListener.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"

#include "wrapperlib/src/testsupport/TestBaseController.h"
#include "wrapperlib/src/testsupport/TestHostApplication.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

using testing::TestBaseController;
using testing::TestInstrument;

// A plug-in object whose default presets are the banks a test lists; records what it tried and
// what it applied.
class DefaultPresetController : public TestBaseController
{
public:
    using TestBaseController::TestBaseController;

    bool InitDefaultPreset(const std::string& bankName) override
    {
        if (bankName.empty())
            return false; // initialize's own call
        mTriedBanks.push_back(bankName);
        if (mThrowOnLoad)
            throw std::runtime_error("bank folder vanished");
        if (mExistingBanks.count(bankName) == 0)
            return false;
        mDefaultPreset.mId.mPack = bankName;
        mDefaultPreset.mId.mName = bankName + " Default";
        return true;
    }

    bool setStateFromPresetData(const JuceNorvaneLib::PresetData& preset, bool /*restoreModified*/) override
    {
        mAppliedBanks.push_back(preset.mId.mPack);
        return true;
    }

    void HandleTimer(int32_t timerId) override
    {
        mTimers.push_back(timerId);
        throw std::runtime_error("timer work failed");
    }

    void SetHostCategory(int32_t category) { mHostCategory = category; }
    void SetStateReceived(bool received) { mStateReceived = received; }

    std::set<std::string> mExistingBanks;
    std::vector<std::string> mTriedBanks;
    std::vector<std::string> mAppliedBanks;
    std::vector<int32_t> mTimers;
    bool mThrowOnLoad = false;
};

class RecordingListener : public IParamListener
{
public:
    void ParamChangedNotification(uint32_t paramId, const ParamValue& /*value*/, uint32_t origin) override
    {
        mChanges.push_back({paramId, origin});
    }
    std::vector<std::pair<uint32_t, uint32_t>> mChanges;
};

class BaseControllerMessagesTest : public ::testing::Test
{
protected:
    BaseControllerMessagesTest()
    {
        mCutoff = mInstrument.AddVstFloat("Cutoff", 0.5f);
        mVariations = mInstrument.AddInternalFloat("Variations", 0.0f);
        mInstrument.AddReservedParams();
    }

    void SetUp() override { ASSERT_EQ(mController.initialize(&mHost), Steinberg::kResultOk); }
    void TearDown() override { mController.terminate(); }

    Norvane::testing::TempFolder mFolder;
    TestInstrument mInstrument;
    uint32_t mCutoff = 0;
    uint32_t mVariations = 0;
    Norvane::testing::TestHostApplication mHost{"Kestrel Test Host"};
    DefaultPresetController mController{mInstrument.GetId(), mFolder / "resources"};
};

TEST_F(BaseControllerMessagesTest, PlainJuceMessageIsIgnored)
{
    ASSERT_NE(mController.GetMessageListener(), nullptr);
    const juce::Message::Ptr plain = new juce::Message();
    mController.GetMessageListener()->handleMessage(*plain);
    EXPECT_TRUE(mController.mTriedBanks.empty());
    EXPECT_TRUE(mController.mAppliedBanks.empty());
}

TEST_F(BaseControllerMessagesTest, SlotRefreshReannouncesValuesWithTheKindAsOrigin)
{
    RecordingListener listener;
    mController.AddParamListener(mCutoff, &listener);
    mController.PostControllerMessage(3, 9, 0.0f);
    mController.RemoveParamListener(mCutoff, &listener);

    ASSERT_FALSE(listener.mChanges.empty());
    EXPECT_EQ(listener.mChanges.front(), std::make_pair(mCutoff, 9u));
}

TEST_F(BaseControllerMessagesTest, ParamWriteOnTheMessageThreadRunsAtOnce)
{
    mController.PostToMessageThread(0, 2, static_cast<int32_t>(mCutoff), ParamValue(0.75f));
    EXPECT_FLOAT_EQ(mController.GetParamFloatValue(mCutoff), 0.75f);
}

TEST_F(BaseControllerMessagesTest, MonoStereoDefaultPresetTable)
{
    const std::string warning = "Unknown value sent to message eLoadMonoStereoDefaultPreset in BaseController, "
                                "will not load a default preset.";
    struct Case
    {
        const char* name;
        float layout;
        int32_t hostCategory;
        bool stateReceived;
        std::set<std::string> existing;
        std::vector<std::string> tried;
        std::vector<std::string> applied; // empty: nothing applied
        bool warns;
    };
    const std::vector<Case> cases = {
        {"stereo outside Reaper", 0.0f, 3, false, {"Stereo"}, {}, {}, true},
        {"stereo in Reaper", 0.0f, 10, false, {"Stereo"}, {"Stereo"}, {"Stereo"}, false},
        {"valid after a state", 1.0f, 10, true, {"Mono"}, {}, {}, false},
        {"invalid after a state", 0.25f, 10, true, {"Mono"}, {}, {}, true},
        {"mono to stereo found", 0.5f, 0, false, {"MonoToStereo", "Stereo"}, {"MonoToStereo"}, {"MonoToStereo"}, false},
        {"stereo instead", 0.5f, 0, false, {"Stereo", "Factory"}, {"MonoToStereo", "Stereo"}, {"Stereo"}, false},
        {"mono falls back to factory", 1.0f, 0, false, {"Factory"}, {"Mono", "Factory"}, {"Factory"}, false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        Norvane::testing::LogCapture log({"preset", "state"});
        mController.mTriedBanks.clear();
        mController.mAppliedBanks.clear();
        mController.mExistingBanks = entry.existing;
        mController.SetHostCategory(entry.hostCategory);
        mController.SetStateReceived(entry.stateReceived);

        mController.PostControllerMessage(5, 0, entry.layout);

        EXPECT_EQ(mController.mTriedBanks, entry.tried);
        EXPECT_EQ(mController.mAppliedBanks, entry.applied);
        EXPECT_EQ(log.Contains(warning), entry.warns) << log.Text();
        if (!entry.applied.empty())
        {
            EXPECT_TRUE(log.Contains("[loadMonoStereoDefault] Bank:" + entry.applied.front() +
                                     " Preset:" + entry.applied.front() + " Default"))
                << log.Text();
            EXPECT_FLOAT_EQ(mController.GetParamFloatValue(mVariations), entry.layout);
        }
    }
}

TEST_F(BaseControllerMessagesTest, DataValueIsNoBusLayout)
{
    Norvane::testing::LogCapture log({"preset"});
    mController.PostToMessageThread(5, 0, -1, ParamValue("\x01\x02", 2));
    EXPECT_TRUE(mController.mTriedBanks.empty());
    EXPECT_TRUE(log.Contains("Unknown value sent to message eLoadMonoStereoDefaultPreset")) << log.Text();
}

TEST_F(BaseControllerMessagesTest, ExceptionsOfMessageAndTimerWorkAreLoggedAndStayInside)
{
    Norvane::testing::LogCapture log({"internal"});
    mController.mThrowOnLoad = true;
    EXPECT_NO_THROW(mController.PostControllerMessage(5, 0, 1.0f));
    EXPECT_TRUE(log.Contains("bank folder vanished")) << log.Text();

    EXPECT_NO_THROW(mController.GetMessageListener()->timerCallback(7));
    EXPECT_EQ(mController.mTimers, std::vector<int32_t>{7});
    EXPECT_TRUE(log.Contains("timer work failed")) << log.Text();
}

} // namespace
} // namespace Norvane::WrapperLib
