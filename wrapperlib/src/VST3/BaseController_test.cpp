#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/testsupport/LogCapture.h"
#include "jucenorvanelib/src/Performance/IPerformanceManager.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

using namespace Steinberg;

class ProbeController : public BaseController
{
public:
    static inline int sDestroyed = 0;
    ~ProbeController() override { ++sDestroyed; }
    void MarkProcessingStarted() { mProcessingStarted = true; }
};

// The current reference count, read by one addRef/release pair.
uint32 ReferenceCount(FUnknown* object)
{
    object->addRef();
    return object->release();
}

TEST(BaseControllerTest, AnswersMidiMappingAndTheNksFacetsWithOneMoreReference)
{
    auto* controller = new ProbeController();
    FUnknown* unknown = static_cast<Vst::IEditController*>(controller);
    ASSERT_EQ(ReferenceCount(unknown), 1u);

    struct Facet
    {
        const TUID& iid;
        void* expected;
    };
    const Facet facets[] = {
        {Vst::IMidiMapping::iid.toTUID(), static_cast<Vst::IMidiMapping*>(controller)},
        {nks::INKS1Plugin::iid.toTUID(), static_cast<nks::INKS1Plugin*>(controller)},
        {nks::INKSMetadataPlugin::iid.toTUID(), static_cast<nks::INKSMetadataPlugin*>(controller)},
    };
    uint32 expectedCount = 1;
    for (const Facet& facet : facets)
    {
        void* object = nullptr;
        ASSERT_EQ(unknown->queryInterface(facet.iid, &object), kResultOk);
        EXPECT_EQ(object, facet.expected);
        EXPECT_EQ(ReferenceCount(unknown), ++expectedCount);
    }
    for (uint32 i = 1; i < expectedCount; ++i)
        unknown->release();
    EXPECT_EQ(ReferenceCount(unknown), 1u);
    unknown->release();
}

TEST(BaseControllerTest, SdkInterfacesComeFromTheSingleComponentEffect)
{
    auto* controller = new ProbeController();
    FUnknown* unknown = static_cast<Vst::IEditController*>(controller);
    const TUID* answered[] = {&Vst::IComponent::iid.toTUID(),         &Vst::IAudioProcessor::iid.toTUID(),
                              &Vst::IEditController::iid.toTUID(),    &Vst::IEditController2::iid.toTUID(),
                              &Vst::IUnitInfo::iid.toTUID(),          &Vst::IProcessContextRequirements::iid.toTUID(),
                              &IPluginBase::iid.toTUID(),             &FUnknown::iid.toTUID()};
    for (const TUID* iid : answered)
    {
        void* object = nullptr;
        EXPECT_EQ(unknown->queryInterface(*iid, &object), kResultOk);
        ASSERT_NE(object, nullptr);
        unknown->release();
    }
    // Component and controller are one object: no connection point for hosts.
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(unknown->queryInterface(Vst::IConnectionPoint::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);

    EXPECT_TRUE(controller->isA("SingleComponentEffect"));
    EXPECT_EQ(ReferenceCount(unknown), 1u);
    unknown->release();
}

TEST(BaseControllerTest, EditController2UnitInfoAndComponentAnswers)
{
    auto* controller = new ProbeController();
    EXPECT_EQ(controller->setKnobMode(Vst::kLinearMode), kResultOk);
    EXPECT_EQ(controller->openHelp(true), kResultFalse);
    EXPECT_EQ(controller->openHelp(false), kResultFalse);
    EXPECT_EQ(controller->openAboutBox(true), kResultOk);
    EXPECT_EQ(controller->openAboutBox(false), kResultOk); // no editor: nothing opens
    EXPECT_EQ(controller->setUnitProgramData(0, 0, nullptr), kResultFalse);
    TUID classId = {};
    EXPECT_EQ(controller->getControllerClassId(classId), kNotImplemented);
    EXPECT_EQ(controller->setIoMode(Vst::kSimple), kNotImplemented);
    Vst::RoutingInfo in{}, out{};
    EXPECT_EQ(controller->getRoutingInfo(in, out), kNotImplemented);
    Vst::ParamID id = 0;
    EXPECT_EQ(controller->getMidiControllerAssignment(0, 0, Vst::kCtrlModWheel, id), kResultFalse);
    EXPECT_EQ(controller->writeMetadata(nullptr), kResultFalse);
    EXPECT_EQ(controller->vendorSpecific(0, 0, nullptr), 0);
    controller->release();
}

TEST(BaseControllerTest, SmallAccessorsKeepTheirDefaults)
{
    auto* controller = new ProbeController();
    EXPECT_TRUE(controller->WasInitialStateApplied());
    EXPECT_TRUE(controller->IsUndoRecording());
    controller->SetUndoRecording(false, true);
    EXPECT_FALSE(controller->IsUndoRecording());
    EXPECT_EQ(controller->GetUIBuilder(), nullptr);
    EXPECT_EQ(controller->GetHostCategory(), 0);
    EXPECT_TRUE(controller->CanLearnController(7, 0));
    EXPECT_EQ(controller->GetParamOfController(7, 0), -1);
    EXPECT_FALSE(controller->PassesInputThrough());

    EXPECT_FALSE(controller->ConsumeProcessingStarted());
    controller->MarkProcessingStarted();
    EXPECT_TRUE(controller->ConsumeProcessingStarted());
    EXPECT_FALSE(controller->ConsumeProcessingStarted());

    // The performance manager lives with the object.
    JuceNorvaneLib::Performance::IPerformanceManager* performance = controller->GetPerformanceManager();
    ASSERT_NE(performance, nullptr);
    performance->AddNamedDataPoint("Boot first message", "s", 0.5f);
    float value = 0.0f;
    EXPECT_TRUE(performance->GetNamedDataPoint("Boot first message", nullptr, &value));
    EXPECT_EQ(value, 0.5f);

    // Browser events without a preset browser controller: 0, 5 and 11 are refused.
    for (int32_t event : {0, 5, 11})
        EXPECT_FALSE(controller->HandleBrowserEvent(event, 0, 0)) << event;
    for (int32_t event : {1, 4, 6, 12})
        EXPECT_TRUE(controller->HandleBrowserEvent(event, 0, 0)) << event;
    controller->release();
}

TEST(BaseControllerTest, TheLastReleaseDeletesTheObjectAndTracesIt)
{
    testing::LogCapture log({"init", "exit"});
    ProbeController::sDestroyed = 0;
    auto* controller = new ProbeController();
    EXPECT_TRUE(log.Contains("In : BaseController.cpp:")) << log.Text();
    EXPECT_TRUE(log.Contains("[BaseController] 0x"));
    EXPECT_EQ(BaseControllerInitFirst::GetLiveCount(), 1);

    controller->addRef();
    EXPECT_EQ(controller->release(), 1u);
    EXPECT_EQ(ProbeController::sDestroyed, 0);
    EXPECT_EQ(controller->release(), 0u);
    EXPECT_EQ(ProbeController::sDestroyed, 1);
    EXPECT_EQ(BaseControllerInitFirst::GetLiveCount(), 0);
}

} // namespace
} // namespace Norvane::WrapperLib
