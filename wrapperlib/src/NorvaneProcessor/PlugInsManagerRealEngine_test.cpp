// The product's content file meets the built engine: kestrel/resources/Kestrel3.xml is read, the
// engine module is found through the resource search list, and slot 0 is bound.
#include "wrapperlib/src/NorvaneProcessor/PlugInsManager.h"

#include "basictools/resources/Resources.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/ContentFileFixture.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/EngineManagerFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#ifdef KESTREL_ENGINE_PATH

namespace Norvane::WrapperLib {
namespace {

const std::string kContentPath = std::string(KESTREL_SOURCE_DIR) + "/kestrel/resources/Kestrel3.xml";
const std::string kInitPatchPath = std::string(KESTREL_SOURCE_DIR) + "/tools/patches/init.patch";

/// The engine-name=value lines of a patch file ('#' starts a comment line).
std::map<std::string, float> ReadPatch(const std::string& path)
{
    std::map<std::string, float> values;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        values[line.substr(0, equals)] = Norvane::stlutils::StoF(line.substr(equals + 1));
    }
    return values;
}

class PlugInsManagerRealEngineTest : public testing::ContentFileFixture
{
protected:
    void SetUp() override
    {
        ContentFileFixture::SetUp();
        mSavedResources = Resources::GetInstance()->GetResourcesFolder();
        // The built engine's folder stands for the plug-in's resources folder.
        Resources::GetInstance()->SetResourcesFolder(
            std::filesystem::path(KESTREL_ENGINE_PATH).parent_path().string() + "/");
    }
    void TearDown() override
    {
        mManager.reset();
        Resources::GetInstance()->SetResourcesFolder(mSavedResources);
        ContentFileFixture::TearDown();
    }

    int ReadProductContent()
    {
        const std::string copy = mFolder / "Kestrel3.xml";
        std::filesystem::copy_file(kContentPath, copy);
        return ReadFile(copy, {});
    }

    /// Every content descriptor, VST and internal.
    std::vector<const ParamDescriptor*> AllDescriptors()
    {
        std::vector<const ParamDescriptor*> all;
        for (const ParamDescriptor& descriptor : Descriptors().mVstParamDescriptors)
            all.push_back(&descriptor);
        for (const ParamDescriptor& descriptor : Descriptors().mInternalParamDescriptors)
            all.push_back(&descriptor);
        return all;
    }

    std::string mSavedResources;
    testing::FakeEngineHost mHost;
    std::unique_ptr<PlugInsManager> mManager;
};

TEST_F(PlugInsManagerRealEngineTest, BindsSlotZeroOfTheProductToTheBuiltEngine)
{
    ASSERT_EQ(ReadProductContent(), 1) << mLog.Text();
    mManager = std::make_unique<PlugInsManager>();
    ASSERT_TRUE(mManager->Init(&mHost, nullptr, &mHost));
    ASSERT_TRUE(mManager->LoadPlugInsFactories()) << mLog.Text();

    ASSERT_EQ(mManager->GetSlotCount(), 1u);
    PluginSlot& record = mManager->mCurrentSlots[0];
    ASSERT_NE(record.mHandler, nullptr);
    ASSERT_TRUE(record.mHandler->IsInitialized());
    EXPECT_EQ(record.mHandler->GetInstrumentIndex(), 103);

    mHost.FillDefaults(0, Descriptors());
    const SlotContext context{mLoader->GetInstrumentId(), 0, false};
    EXPECT_TRUE(mManager->BindPluginSlot(record, true, context)) << mLog.Text();
    EXPECT_TRUE(mLog.Contains("[XML] Binding between vst3 and engine parameters OK"));

    // Each engine parameter but "PresetLoading" is the bound engine id of exactly one content
    // parameter.
    std::map<int32_t, int> boundCount;
    for (const ParamDescriptor* descriptor : AllDescriptors())
        if (descriptor->mTransmission != ParamTransmission::NotTransmitted && descriptor->mProcessorParamId >= 0)
            ++boundCount[descriptor->mProcessorParamId];
    std::string unmatched;
    for (const auto& [name, id] : record.mHandler->GetParamIdMap())
    {
        if (name == "PresetLoading")
            continue;
        const int count = boundCount.count(static_cast<int32_t>(id)) ? boundCount[static_cast<int32_t>(id)] : 0;
        if (count != 1)
            unmatched += name + " (" + std::to_string(count) + ") ";
    }
    EXPECT_EQ(unmatched, "");

    // With every value at its default, each declared parameter's engine value is the engine's
    // fresh value or the init patch's. Two kinds of engine parameters have no fixed value of their
    // own and are left out: those the engine sets at random in each new processor (two fresh
    // processors disagree), and those that another engine parameter drives (sending that one's
    // default changes them).
    PlugInHandler fresh("Fresh", 103, mManager->mFactories.at(0).mProcessorFactory.get(), nullptr);
    PlugInHandler fresh2("Fresh2", 103, mManager->mFactories.at(0).mProcessorFactory.get(), nullptr);
    PlugInHandler probe("Probe", 103, mManager->mFactories.at(0).mProcessorFactory.get(), nullptr);
    for (PlugInHandler* handler : {&fresh, &fresh2, &probe})
        ASSERT_TRUE(handler->Initialize(false) && handler->SetSampleRate(44100.0f));
    const std::map<std::string, float> patch = ReadPatch(kInitPatchPath);
    ASSERT_FALSE(patch.empty());
    constexpr float kTolerance = 1e-4f;
    std::vector<const ParamDescriptor*> sent;
    for (const ParamDescriptor* descriptor : AllDescriptors())
        if (descriptor->mTransmission != ParamTransmission::NotTransmitted && descriptor->mProcessorParamId >= 0 &&
            descriptor->mDefaultValue.IsFloat())
            sent.push_back(descriptor);
    std::string mismatched;
    int checked = 0;
    int randomOrDriven = 0;
    for (const ParamDescriptor* descriptor : sent)
    {
        const auto id = static_cast<uint32_t>(descriptor->mProcessorParamId);
        float bound = 0.0f;
        float initial = 0.0f;
        float initial2 = 0.0f;
        if (!record.mHandler->GetParameterValue(id, bound) || !fresh.GetParameterValue(id, initial) ||
            !fresh2.GetParameterValue(id, initial2))
            continue;
        ++checked;
        const auto inPatch = patch.find(descriptor->mProcessorParamName);
        if (std::fabs(bound - initial) < kTolerance ||
            (inPatch != patch.end() && std::fabs(bound - inPatch->second) < kTolerance))
            continue;
        bool driven = std::fabs(initial - initial2) >= kTolerance;
        for (size_t other = 0; other < sent.size() && !driven; ++other)
        {
            if (sent[other] == descriptor)
                continue;
            float before = 0.0f;
            float after = 0.0f;
            probe.SendParameterValue(*descriptor, descriptor->mDefaultValue.GetFloat());
            probe.GetParameterValue(id, before);
            probe.SendParameterValue(*sent[other], sent[other]->mDefaultValue.GetFloat());
            probe.GetParameterValue(id, after);
            driven = before != after;
        }
        if (driven)
            ++randomOrDriven;
        else
            mismatched += descriptor->mName + "=" + std::to_string(bound) + " ";
    }
    EXPECT_GT(checked, 1000);
    EXPECT_LT(randomOrDriven, 100);
    RecordProperty("checked", checked);
    RecordProperty("randomOrDriven", randomOrDriven);
    EXPECT_EQ(mismatched, "");
}

} // namespace
} // namespace Norvane::WrapperLib

#endif
