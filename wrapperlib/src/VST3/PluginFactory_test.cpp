#include "wrapperlib/src/VST3/PluginFactory.h"

#include "wrapperlib/src/VST3/ControllerCreation.h"
#include "wrapperlib/src/testsupport/ZeroAfterText.h"

#include "basictools/testsupport/LogCapture.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace Norvane::WrapperLib {
namespace {

using namespace Steinberg;
using Norvane::testing::ZeroAfterText;

const TUID kControllerClassId = INLINE_UID(0x11111111, 0x22222222, 0x33333333, 0x44444444);
const TUID kUnknownClassId = INLINE_UID(0x55555555, 0x66666666, 0x77777777, 0x88888888);

// A controller whose construction throws while sFailuresLeft is positive.
class FlakyController : public Vst::EditController
{
public:
    static inline int sFailuresLeft = 0;
    static inline int sLive = 0;

    FlakyController()
    {
        if (sFailuresLeft > 0)
        {
            --sFailuresLeft;
            throw std::runtime_error("construction failed");
        }
        ++sLive;
    }
    ~FlakyController() override { --sLive; }
};

PluginFactory::FactoryDescription Vendor()
{
    PluginFactory::FactoryDescription description;
    description.mVendor = "Norvane";
    description.mUrl = "https://example.invalid";
    description.mEmail = "mail@example.invalid";
    return description;
}

PluginFactory::ClassDescription ControllerClass()
{
    PluginFactory::ClassDescription description;
    std::memcpy(description.mClassId, kControllerClassId, sizeof(TUID));
    description.mCategory = "Audio Module Class";
    description.mName = "Flaky";
    description.mSubCategories = "Instrument|Synth";
    description.mVersion = "1.0";
    description.mSdkVersion = "VST 3.7.5";
    description.mCreate = &CreateController<FlakyController>;
    return description;
}

TEST(PluginFactoryTest, FailingConstructionGivesNullAndTheNextInstanceIsCreated)
{
    testing::LogCapture log;
    PluginFactory* factory = new PluginFactory(Vendor());
    factory->RegisterClass(ControllerClass());

    FlakyController::sFailuresLeft = 1;
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_NE(factory->createInstance(reinterpret_cast<FIDString>(kControllerClassId),
                                      reinterpret_cast<FIDString>(Vst::IEditController::iid.toTUID()), &object),
              kResultOk);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(log.Contains("could not create instance of controller\n")) << log.Text();
    EXPECT_TRUE(log.Contains("internal"));

    ASSERT_EQ(factory->createInstance(reinterpret_cast<FIDString>(kControllerClassId),
                                      reinterpret_cast<FIDString>(Vst::IEditController::iid.toTUID()), &object),
              kResultOk);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(FlakyController::sLive, 1);
    // The factory dropped its creation reference: the host's release deletes the object.
    static_cast<Vst::IEditController*>(object)->release();
    EXPECT_EQ(FlakyController::sLive, 0);

    EXPECT_EQ(factory->createInstance(reinterpret_cast<FIDString>(kUnknownClassId),
                                      reinterpret_cast<FIDString>(Vst::IEditController::iid.toTUID()), &object),
              kNoInterface);
    EXPECT_EQ(object, nullptr);
    factory->release();
}

TEST(PluginFactoryTest, TextFieldsAreCopiedAndZeroAfterTheirText)
{
    PluginFactory* factory = new PluginFactory(Vendor());
    PluginFactory::ClassDescription description = ControllerClass();
    description.mName = std::string(100, 'n'); // longer than the 64-character field
    factory->RegisterClass(description);

    PFactoryInfo factoryInfo;
    ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Norvane");
    EXPECT_EQ(factoryInfo.flags, PFactoryInfo::kUnicode);
    EXPECT_TRUE(ZeroAfterText(factoryInfo.vendor));
    EXPECT_TRUE(ZeroAfterText(factoryInfo.url));
    EXPECT_TRUE(ZeroAfterText(factoryInfo.email));

    PClassInfo2 info2;
    std::memset(static_cast<void*>(&info2), 0x5A, sizeof(info2));
    ASSERT_EQ(factory->getClassInfo2(0, &info2), kResultOk);
    EXPECT_EQ(std::string(info2.name), std::string(63, 'n'));
    EXPECT_TRUE(ZeroAfterText(info2.category));
    EXPECT_TRUE(ZeroAfterText(info2.subCategories));
    EXPECT_TRUE(ZeroAfterText(info2.vendor));
    EXPECT_TRUE(ZeroAfterText(info2.version));
    EXPECT_TRUE(ZeroAfterText(info2.sdkVersion));

    PClassInfoW infoW;
    ASSERT_EQ(factory->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(infoW.name[62], u'n');
    EXPECT_EQ(infoW.name[63], 0);
    EXPECT_TRUE(ZeroAfterText(infoW.version));

    EXPECT_EQ(factory->getClassInfo(1, nullptr), kInvalidArgument);
    PClassInfo info;
    EXPECT_EQ(factory->getClassInfo(1, &info), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo(-1, &info), kInvalidArgument);
    factory->release();
}

TEST(PluginFactoryTest, TheProcessFactoryIsSharedAndCounted)
{
    int registrations = 0;
    auto registerClasses = [&registrations](PluginFactory& factory) {
        ++registrations;
        factory.RegisterClass(ControllerClass());
    };
    PluginFactory* first = PluginFactory::GetOrCreate(Vendor(), registerClasses);
    PluginFactory* second = PluginFactory::GetOrCreate(Vendor(), registerClasses);
    EXPECT_EQ(first, second);
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(first->countClasses(), 1);
    EXPECT_EQ(first->addRef(), 3u); // two GetOrCreate calls, then this one
    EXPECT_EQ(first->release(), 2u);
    EXPECT_EQ(first->release(), 1u);
    EXPECT_EQ(second->release(), 0u);

    // The last release deleted it; the next call makes (and registers) a new one.
    PluginFactory* third = PluginFactory::GetOrCreate(Vendor(), registerClasses);
    EXPECT_EQ(registrations, 2);
    EXPECT_EQ(third->release(), 0u);
}

} // namespace
} // namespace Norvane::WrapperLib
