// The built Kestrel3.vst3 bundle as a VST3 host sees it: exports, factory, class information, the
// compatibility class and the plug-in object's faces, through an in-process host of our own.
#include "kestrel/src/controller/KestrelIds.h"

#include "wrapperlib/src/VST3/IPluginCompatibility.h"
#include "wrapperlib/src/VST3/NKSInterfaces.h"
#include "wrapperlib/src/testsupport/PluginProgramData.h"
#include "wrapperlib/src/testsupport/TestHostApplication.h"
#include "wrapperlib/src/testsupport/Vst3BundleHost.h"
#include "wrapperlib/src/testsupport/ZeroAfterText.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

namespace Norvane::Kestrel {
namespace {

using namespace Steinberg;
using Norvane::testing::Vst3Bundle;
using Norvane::testing::ZeroAfterText;

const std::filesystem::path kBundle = KESTREL_VST3_BUNDLE;

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    pclose(pipe);
    return output;
}

std::string Narrow(const char16* text)
{
    std::string result;
    for (; *text != 0; ++text)
        result += static_cast<char>(*text);
    return result;
}

std::string IdText(const TUID id)
{
    char8 text[33] = {};
    FUID::fromTUID(id).toString(text);
    return text;
}

TEST(KestrelBundleTest, BundleHoldsTheModuleTheEngineAndTheResources)
{
    EXPECT_TRUE(std::filesystem::is_regular_file(kBundle / "Contents/x86_64-linux/Kestrel3.so"));
    EXPECT_TRUE(std::filesystem::is_regular_file(kBundle / "Contents/x86_64-linux/kestrelProcessor.so"));
    EXPECT_TRUE(std::filesystem::is_directory(kBundle / "Contents/resources/tables"));
}

TEST(KestrelBundleTest, ExportsExactlyTheThreeEntryPoints)
{
    const std::string binary = (kBundle / "Contents/x86_64-linux/Kestrel3.so").string();
    std::istringstream lines(RunCommand("nm -D --defined-only '" + binary + "'"));
    std::set<std::string> symbols;
    std::string address, type, name;
    while (lines >> address >> type >> name)
        symbols.insert(name);
    EXPECT_EQ(symbols, (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}

TEST(KestrelBundleTest, FactoryListsTheAudioClassThenTheCompatibilityClass)
{
    Vst3Bundle bundle(kBundle);
    IPluginFactory* factory = bundle.Factory();
    ASSERT_NE(factory, nullptr);

    PFactoryInfo factoryInfo;
    ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Norvane");
    EXPECT_EQ(factoryInfo.flags, 16);
    EXPECT_TRUE(ZeroAfterText(factoryInfo.vendor));
    EXPECT_TRUE(ZeroAfterText(factoryInfo.url));
    EXPECT_TRUE(ZeroAfterText(factoryInfo.email));

    IPluginFactory3* factory3 = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)), kResultOk);
    ASSERT_EQ(factory3->countClasses(), 2);

    const char* categories[] = {"Audio Module Class", "Plugin Compatibility Class"};
    const std::string ids[] = {"4E72797A4F4C45504B53543350726F63", "4AFD4B6A35D7C240A5C31414FB7D15E6"};
    for (int32 index = 0; index < 2; ++index)
    {
        SCOPED_TRACE(categories[index]);
        PClassInfo2 info2;
        ASSERT_EQ(factory3->getClassInfo2(index, &info2), kResultOk);
        EXPECT_EQ(IdText(info2.cid), ids[index]);
        EXPECT_STREQ(info2.category, categories[index]);
        EXPECT_STREQ(info2.name, "Kestrel3");
        EXPECT_EQ(info2.cardinality, 0x7FFFFFFF);
        EXPECT_EQ(info2.classFlags, 0u);
        EXPECT_STREQ(info2.subCategories, "Instrument|Synth");
        EXPECT_STREQ(info2.vendor, "");
        EXPECT_STREQ(info2.version, "3.0.1.6366");
        EXPECT_STREQ(info2.sdkVersion, "VST 3.7.5");
        for (bool zero : {ZeroAfterText(info2.category), ZeroAfterText(info2.name), ZeroAfterText(info2.subCategories),
                          ZeroAfterText(info2.vendor), ZeroAfterText(info2.version), ZeroAfterText(info2.sdkVersion)})
            EXPECT_TRUE(zero);

        PClassInfo info;
        ASSERT_EQ(factory3->getClassInfo(index, &info), kResultOk);
        EXPECT_EQ(IdText(info.cid), ids[index]);
        EXPECT_STREQ(info.category, categories[index]);
        EXPECT_STREQ(info.name, "Kestrel3");

        PClassInfoW infoW;
        ASSERT_EQ(factory3->getClassInfoUnicode(index, &infoW), kResultOk);
        EXPECT_EQ(Narrow(infoW.name), "Kestrel3");
        EXPECT_EQ(Narrow(infoW.version), "3.0.1.6366");
        EXPECT_EQ(Narrow(infoW.sdkVersion), "VST 3.7.5");
        EXPECT_EQ(Narrow(infoW.vendor), "");
        EXPECT_TRUE(ZeroAfterText(infoW.name));
    }
    factory3->release();
}

TEST(KestrelBundleTest, TwoFactoryCallsGiveOneFactoryWithTwoReferences)
{
    Vst3Bundle bundle(kBundle); // the first call
    auto* getFactory = reinterpret_cast<IPluginFactory* (*)()>(bundle.Symbol("GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);
    IPluginFactory* second = getFactory();
    EXPECT_EQ(second, bundle.Factory());
    EXPECT_EQ(second->addRef(), 3u);
    EXPECT_EQ(second->release(), 2u);
    EXPECT_EQ(second->release(), 1u);
}

TEST(KestrelBundleTest, CompatibilityClassWritesTheJson)
{
    Vst3Bundle bundle(kBundle);
    auto* compatibility = bundle.CreateInstance<IPluginCompatibility>(kPluginCompatibilityClassId);
    ASSERT_NE(compatibility, nullptr);
    MemoryStream stream;
    EXPECT_EQ(compatibility->getCompatibilityJSON(&stream), kResultOk);
    EXPECT_EQ(std::string(stream.getData(), static_cast<size_t>(stream.getSize())),
              R"([{"New": "4E72797A4F4C45504B53543350726F63","Old": ["5653544B5354336B65737472656C3300"],},])");
    EXPECT_EQ(stream.getSize(), 91);
    void* other = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(compatibility->queryInterface(Vst::IComponent::iid, &other), kNoInterface);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(compatibility->release(), 0u);
}

TEST(KestrelBundleTest, PluginObjectFacesAndDestruction)
{
    Norvane::testing::PluginProgramData programData({"init", "exit"});
    const std::filesystem::path copy = Norvane::testing::CopyBundle(kBundle, programData.Folder() / "bundle");
    {
        Vst3Bundle bundle(copy);
        auto* component = bundle.CreateInstance<Vst::IComponent>(kAudioModuleClassId);
        ASSERT_NE(component, nullptr);
        Norvane::testing::TestHostApplication host("Kestrel Test Host");
        EXPECT_EQ(component->initialize(&host), kResultOk);

        // One object: the controller is the component; the facets each add a reference.
        const TUID* faces[] = {&Vst::IEditController::iid.toTUID(), &Vst::IAudioProcessor::iid.toTUID(),
                               &Vst::IMidiMapping::iid.toTUID(),    &nks::INKS1Plugin::iid.toTUID(),
                               &nks::INKSMetadataPlugin::iid.toTUID()};
        for (const TUID* iid : faces)
        {
            FUnknown* face = nullptr;
            ASSERT_EQ(component->queryInterface(*iid, reinterpret_cast<void**>(&face)), kResultOk);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(component->addRef(), 3u);
            component->release();
            face->release();
        }
        Vst::IEditController2* controller = nullptr;
        ASSERT_EQ(component->queryInterface(Vst::IEditController2::iid, reinterpret_cast<void**>(&controller)),
                  kResultOk);
        EXPECT_EQ(controller->openAboutBox(true), kResultOk);
        EXPECT_EQ(controller->openHelp(false), kResultFalse);
        EXPECT_EQ(controller->setKnobMode(Vst::kRelativCircularMode), kResultOk);
        TUID classId = {};
        EXPECT_EQ(component->getControllerClassId(classId), kNotImplemented);
        controller->release();

        EXPECT_EQ(component->terminate(), kResultOk);
        EXPECT_EQ(component->release(), 0u);
    }
    const std::string log = programData.LogText();
    EXPECT_NE(log.find("In : BaseController.cpp:"), std::string::npos) << log;
    EXPECT_NE(log.find("[BaseController] 0x"), std::string::npos) << log;
    EXPECT_NE(log.find("[~BaseController] 0x"), std::string::npos) << log;
    EXPECT_NE(log.find("FirstCtorLastDtor::Id 1"), std::string::npos) << log;
}

} // namespace
} // namespace Norvane::Kestrel
