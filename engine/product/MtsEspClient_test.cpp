// The run-time tuning client against the fake tuning library and without any library.
#include "engine/product/MtsEspClient.h"

#include "engine/product/ProductTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace Norvane::Processor {
namespace {

using testing::EngineEnvironment;
using testing::FakeTuningLibrary;
using testing::kFakeTuningFolder;

TEST(MtsEspClient, WithoutLibraryPlaysEqualTemperament)
{
    EngineEnvironment environment;
    MtsEspClient client;
    EXPECT_FALSE(client.IsLibraryLoaded());
    EXPECT_FALSE(client.HasMaster());
    EXPECT_FALSE(client.ShouldFilterNote(60, 0));
    EXPECT_EQ(client.GetRetuningSemitones(61, 3), 0.0f);
    EXPECT_DOUBLE_EQ(client.GetNoteFrequency(69, 0), 440.0);
    EXPECT_DOUBLE_EQ(client.GetNoteFrequency(57, 0), 220.0);
    EXPECT_NEAR(client.GetNoteFrequency(60, 0), 261.6255653, 1e-6);
    EXPECT_STREQ(client.GetScaleName(), "");
}

TEST(MtsEspClient, DefaultFolderFollowsTheVariableThenTheProgramDataRoot)
{
    testing::TempFolder root;
    testing::ScopedEnv programData("KESTREL_PROGRAMDATA", root.Path().string());
    {
        testing::ScopedEnv folder("KESTREL_MTS_ESP_FOLDER", "/somewhere/else");
        EXPECT_EQ(MtsEspClient::DefaultFolder(), "/somewhere/else");
    }
    testing::ScopedEnv folder("KESTREL_MTS_ESP_FOLDER", "");
    EXPECT_EQ(MtsEspClient::DefaultFolder(), root.Path().string() + "/MTS-ESP");
}

TEST(MtsEspClient, RegistersWhileItLivesAndFollowsTheMaster)
{
    FakeTuningLibrary fake;
    const int before = fake.RegisteredClients();
    {
        MtsEspClient client(kFakeTuningFolder);
        ASSERT_TRUE(client.IsLibraryLoaded());
        EXPECT_EQ(fake.RegisteredClients(), before + 1);
        EXPECT_FALSE(client.HasMaster());

        fake.SetFrequency(60, 261.6255653 * std::exp2(0.5 / 12.0), false);  // +50 cents
        fake.SetFilteredNote(64);
        // Without a master nothing is retuned or filtered.
        EXPECT_EQ(client.GetRetuningSemitones(60, 0), 0.0f);
        EXPECT_FALSE(client.ShouldFilterNote(64, 0));

        fake.SetHasMaster(true);
        EXPECT_TRUE(client.HasMaster());
        EXPECT_NEAR(client.GetRetuningSemitones(60, 0), 0.5f, 1e-5f);
        EXPECT_NEAR(client.GetRetuningSemitones(62, 0), 0.0f, 1e-6f);
        EXPECT_TRUE(client.ShouldFilterNote(64, 0));
        EXPECT_FALSE(client.ShouldFilterNote(65, 0));
        EXPECT_STREQ(client.GetScaleName(), "Fake scale");
    }
    EXPECT_EQ(fake.RegisteredClients(), before);
}

TEST(MtsEspClient, ChannelWithItsOwnTableUsesIt)
{
    FakeTuningLibrary fake;
    MtsEspClient client(kFakeTuningFolder);
    fake.SetHasMaster(true);
    fake.SetMultiChannel(5);
    fake.SetFrequency(69, 440.0 * std::exp2(-1.0 / 12.0), true);  // a semitone down on channel 5
    EXPECT_NEAR(client.GetRetuningSemitones(69, 5), -1.0f, 1e-5f);
    EXPECT_NEAR(client.GetRetuningSemitones(69, 4), 0.0f, 1e-6f);
}

TEST(MtsEspClient, UnusableTableEntryStaysEqualTempered)
{
    FakeTuningLibrary fake;
    MtsEspClient client(kFakeTuningFolder);
    fake.SetHasMaster(true);
    fake.SetFrequency(70, 0.0, false);
    fake.SetFrequency(71, NAN, false);
    EXPECT_EQ(client.GetRetuningSemitones(70, 0), 0.0f);
    EXPECT_EQ(client.GetRetuningSemitones(71, 0), 0.0f);
    EXPECT_NEAR(client.GetNoteFrequency(70, 0), 466.1637615, 1e-6);
}

} // namespace
} // namespace Norvane::Processor
