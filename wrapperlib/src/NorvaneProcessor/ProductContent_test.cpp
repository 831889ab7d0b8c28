// The product's content file kestrel/resources/Kestrel3.xml reads as a primary instrument: its
// declared parameters plus the reserved ones, the init sound's defaults and the host controls.
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"

#include "wrapperlib/src/NorvaneProcessor/testsupport/ContentFileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using Norvane::WrapperLib::testing::ContentFileFixture;

namespace {

const std::string kContentPath = std::string(KESTREL_SOURCE_DIR) + "/kestrel/resources/Kestrel3.xml";

class ProductContentTest : public ContentFileFixture
{
protected:
    // A file is read once per process and path, so each test reads its own copy.
    int ReadProductContent()
    {
        const std::string copy = mFolder / "Kestrel3.xml";
        std::filesystem::copy_file(kContentPath, copy);
        return ReadFile(copy, {});
    }
};

TEST_F(ProductContentTest, LoadsWithTheReservedParameters)
{
    ASSERT_EQ(ReadProductContent(), 1) << mLog.Text();

    // The declared counts, as the loader counts them before reading.
    xml_tools::Document document;
    std::string text;
    xml_tools::Node* root = xml_tools::LoadRootNode(kContentPath, document, text);
    ASSERT_NE(root, nullptr);
    ContentLoader::ParsingContext context(nullptr, nullptr);
    context.mCurrentFile = kContentPath;
    ASSERT_TRUE(ContentLoader::ParseConstants(root, context));
    const uint64_t declaredVst = ContentLoader::CountParams(root->first_node("vst"), context);
    const uint64_t declaredInternal = ContentLoader::CountParams(root->first_node("internal"), context);
    EXPECT_GT(declaredVst, 4000u);
    EXPECT_GT(declaredInternal, 10000u);

    EXPECT_EQ(Descriptors().mVstParamDescriptors.size(), declaredVst + 2174u);
    EXPECT_EQ(Descriptors().mInternalParamDescriptors.size(), declaredInternal + 63u);
    EXPECT_EQ(Descriptors().mInstrumentVersionGenerated, "3.0.1.6366");
    EXPECT_EQ(mLoader->GetMainProcessorInstance(), "Kestrel3");
}

TEST_F(ProductContentTest, HostControlsInitSoundAndKeyboard)
{
    ASSERT_EQ(ReadProductContent(), 1) << mLog.Text();

    const ParamDescriptor& allSoundsOff = Named("VST3_CtrlAllSoundsOff");
    EXPECT_EQ(allSoundsOff.mProcessorParamName, "Panic");
    EXPECT_EQ(Descriptors().GetMidiChannelParam(120, 17), IndexOf("VST3_CtrlAllSoundsOff"));
    EXPECT_EQ(Descriptors().GetMidiChannelParam(1, 17), IndexOf("VST3_CtrlModWheel"));
    EXPECT_FALSE(IndexOf("Panic").has_value());

    // Values of the init patch.
    EXPECT_EQ(Named("Level").mDefaultValue, ParamValue(0.3f));
    EXPECT_EQ(Named("Osc1_Volume").mDefaultValue, ParamValue(1.0f));
    EXPECT_EQ(Named("Osc2_Volume").mDefaultValue, ParamValue(0.0f));
    EXPECT_EQ(Named("Level").mDisplayName, "Level");
    EXPECT_EQ(Named("Modulations_Dst1_Src1_Amount").mDisplayName, "Modulations_Dst1_Src1_Amount");
    EXPECT_EQ(IndexOf("Modulations_Dst1_Src1_Amount"), 0x80000000u);

    // The keyboard closes the declared VST list: not automatable, not sent, not saved.
    const std::optional<uint32_t> first = IndexOf("KeyboardNote1");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(IndexOf("KeyboardNote128"), *first + 127u);
    EXPECT_EQ(IndexOf("VST_ProgramChange_0"), *first + 128u);
    const ParamDescriptor& note = Named("KeyboardNote64");
    EXPECT_EQ(note.mHostFlags, 0u);
    EXPECT_EQ(note.mTransmission, ParamTransmission::NotTransmitted);
    EXPECT_FALSE(note.mFlags.Has(ParamFlag::SavedInState));
    EXPECT_FALSE(note.mFlags.Has(ParamFlag::SavedInPreset));

    const ParamDescriptor& vu = Named("VU_LevelLeft");
    EXPECT_TRUE(vu.mEngineListener);
    EXPECT_FALSE(vu.mFlags.Has(ParamFlag::SavedInState));
    EXPECT_EQ(Named("ToolTipText").mDefaultValue.GetSize(), 256u);
    for (const char* reserved : {"MPE_PitchBend_0", "GUI Visible", "PolyMaxAllowedCPU"})
        EXPECT_EQ(Named(reserved).mProcessorParamName, reserved);
}

} // namespace
