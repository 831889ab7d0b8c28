#include "wrapperlib/src/Params/BaseParameter.h"

#include "wrapperlib/src/Params/IParamListener.h"
#include "wrapperlib/src/Params/ParameterNotifier.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Norvane::WrapperLib;

namespace {

struct Notification
{
    uint32_t mParamId;
    ParamValue mValue;
    uint32_t mOrigin;
};

class RecordingListener : public IParamListener
{
public:
    void ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin) override
    {
        mNotifications.push_back({paramId, value, origin});
    }
    std::vector<Notification> mNotifications;
};

// A parameter that records what reached OnValueSet.
class ProbeParameter : public BaseParameter
{
public:
    ProbeParameter(uint32_t id, ParameterNotifier* notifier, ParamValue value)
        : BaseParameter(id, "Probe", "", nullptr, notifier, std::move(value), 0.5f, false)
    {
    }
    void OnValueSet(const ParamValue& value, uint32_t origin) override
    {
        mValueSets.push_back({GetId(), value, origin});
    }
    std::vector<Notification> mValueSets;
};

constexpr uint32_t kId = 12;

} // namespace

TEST(BaseParameter, SetValueNotifiesByModeAndPendingChange)
{
    struct Step
    {
        ParamValue mValue;
        ParamNotification mMode;
        bool mNotified;
    };
    const unsigned char block[3] = {1, 2, 3};
    struct Case
    {
        const char* mWhat;
        std::vector<Step> mSteps;
    };
    const std::vector<Case> cases = {
        {"an equal float with mode 2 does not notify", {{ParamValue(0.25f), ParamNotification::kOnChange, false}}},
        {"a different float with mode 2 notifies", {{ParamValue(0.5f), ParamNotification::kOnChange, true}}},
        {"mode 1 notifies an equal float", {{ParamValue(0.25f), ParamNotification::kAlways, true}}},
        {"mode 0 never notifies, and a later equal mode-2 write delivers the pending change",
         {{ParamValue(0.75f), ParamNotification::kNever, false},
          {ParamValue(0.75f), ParamNotification::kOnChange, true},
          {ParamValue(0.75f), ParamNotification::kOnChange, false}}},
        {"a block always counts as a change",
         {{ParamValue(block, 3), ParamNotification::kOnChange, true},
          {ParamValue(block, 3), ParamNotification::kOnChange, true}}},
        {"a float replacing a block counts as a change",
         {{ParamValue(block, 3), ParamNotification::kNever, false},
          {ParamValue(0.0f), ParamNotification::kOnChange, true}}},
    };

    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.mWhat);
        ParameterNotifier notifier;
        RecordingListener listener;
        notifier.AddListener(kId, &listener, false);
        ProbeParameter param(kId, &notifier, ParamValue(0.25f));
        size_t expected = 0;
        for (const Step& step : testCase.mSteps)
        {
            param.SetValue(step.mValue, 7, step.mMode);
            EXPECT_EQ(param.GetValue(), step.mValue);
            expected += step.mNotified ? 1 : 0;
            ASSERT_EQ(listener.mNotifications.size(), expected);
            if (step.mNotified)
            {
                EXPECT_EQ(listener.mNotifications.back().mParamId, kId);
                EXPECT_EQ(listener.mNotifications.back().mValue, step.mValue);
                EXPECT_EQ(listener.mNotifications.back().mOrigin, 7u);
            }
            EXPECT_FALSE(step.mNotified && param.IsNotificationPending());
        }
        // OnValueSet sees every write, notified or not.
        EXPECT_EQ(param.mValueSets.size(), testCase.mSteps.size());
    }
}

TEST(BaseParameter, CopiesShareNotifierAndValueNames)
{
    ParameterNotifier notifier;
    RecordingListener listener;
    notifier.AddListener(kId, &listener, false);
    ProbeParameter original(kId, &notifier, ParamValue(0.0f));
    ProbeParameter copy = original;
    copy.SetValue(ParamValue(1.0f), 3, ParamNotification::kOnChange);
    ASSERT_EQ(listener.mNotifications.size(), 1u);
    EXPECT_EQ(original.GetValue(), ParamValue(0.0f));
    EXPECT_EQ(&copy.GetValueNames(), &original.GetValueNames());
    EXPECT_EQ(copy.GetNbDiscreteValues(), 0u);
}
