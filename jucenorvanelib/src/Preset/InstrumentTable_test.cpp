#include "jucenorvanelib/src/Preset/InstrumentTable.h"

#include "jucenorvanelib/src/Tutorials/PresetClassificationTables.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Norvane::JuceNorvaneLib;

TEST(InstrumentTable, RowsKeepTheirFixedRoles)
{
    const auto& rows = InstrumentTable::GetRows();
    EXPECT_EQ(rows[0].mKey, "");
    EXPECT_EQ(rows[0].mCategory, 0);
    EXPECT_EQ(InstrumentTable::GetCategory(103), 1); // this product is an instrument
    EXPECT_EQ(InstrumentTable::GetKey(1), InstrumentTable::GetKey(60));
    EXPECT_EQ(InstrumentTable::GetKey(50), InstrumentTable::GetKey(60));
    EXPECT_EQ(InstrumentTable::ListEffectInstruments(),
              (std::vector<std::string>{"24", "29", "30", "31", "32", "33", "40", "41", "42", "43", "44", "45", "46",
                                        "47", "49", "54", "55", "56", "61"}));
    EXPECT_FALSE(InstrumentTable::IsEffect(105));
    EXPECT_FALSE(InstrumentTable::IsEffect(0));
}

TEST(InstrumentTable, KeysAndDisplayNames)
{
    EXPECT_EQ(InstrumentTable::GetKey(104), InstrumentTable::GetRows()[104].mKey);
    EXPECT_FALSE(InstrumentTable::GetKey(104).empty());
    EXPECT_EQ(InstrumentTable::GetKey(105), "");

    EXPECT_EQ(InstrumentTable::GetDisplayName(103, true), "Kestrel3");
    EXPECT_EQ(InstrumentTable::GetDisplayName(103, false), "Kestrel");
    EXPECT_EQ(GetProductDisplayName(), "Kestrel3");
    // Row 60 has a generation above 1 but never shows it.
    ASSERT_GT(InstrumentTable::GetRows()[60].mGeneration, 1);
    EXPECT_EQ(InstrumentTable::GetDisplayName(60, true), "Orrery V");
    EXPECT_EQ(InstrumentTable::GetDisplayName(50, true), "Orrery V4");
    EXPECT_EQ(InstrumentTable::GetDisplayName(50, false), "Orrery V");
    EXPECT_EQ(InstrumentTable::GetDisplayName(0, true), "");
    EXPECT_EQ(InstrumentTable::GetDisplayName(105, true), "");
}

TEST(InstrumentTable, LookupsByKeyAndDisplayNameGiveTheSmallestNumber)
{
    EXPECT_EQ(InstrumentTable::IndexOfKey("Kestrel"), 103);
    EXPECT_EQ(InstrumentTable::IndexOfKey("Orrery"), 1);
    EXPECT_EQ(InstrumentTable::IndexOfKey("No Such Instrument"), 0);
    EXPECT_EQ(InstrumentTable::IndexOfKey(""), 0);

    EXPECT_EQ(InstrumentTable::IndexOfDisplayName("Kestrel3"), 103);
    EXPECT_EQ(InstrumentTable::IndexOfDisplayName("Orrery V"), 60);
    EXPECT_EQ(InstrumentTable::IndexOfDisplayName("Orrery V4"), 50);
    EXPECT_EQ(InstrumentTable::IndexOfDisplayName("Kestrel"), 0);
    // Every non-empty display name leads back to the first row that has it.
    for (uint32_t n = 1; n < InstrumentTable::kRowCount; ++n)
    {
        const int found = InstrumentTable::IndexOfDisplayName(InstrumentTable::GetDisplayName(n, true));
        EXPECT_EQ(InstrumentTable::GetDisplayName(static_cast<uint32_t>(found), true),
                  InstrumentTable::GetDisplayName(n, true));
        EXPECT_LE(found, static_cast<int>(n));
    }
}

TEST(InstrumentTable, OverridesReplaceNamesAndResolveBack)
{
    ASSERT_FALSE(InstrumentDisplayNameOverrides.empty());
    for (const auto& [instrument, name] : InstrumentDisplayNameOverrides)
    {
        EXPECT_EQ(InstrumentTable::GetName(static_cast<uint32_t>(instrument)), name);
        EXPECT_EQ(InstrumentTable::ResolveName(name), InstrumentTable::GetKey(static_cast<uint32_t>(instrument)));
    }
    EXPECT_EQ(InstrumentTable::GetName(103), "Kestrel");
    EXPECT_EQ(InstrumentTable::ResolveName("Kestrel"), "Kestrel");
    EXPECT_EQ(InstrumentTable::GetName(200), "");
}

TEST(InstrumentTable, InstrumentEntriesCountOneRowPerNumber)
{
    // No variation row is enabled, so every number weighs 1 and 0 is always part of the list.
    EXPECT_EQ(InstrumentTable::CountInstrumentEntries({}), 1);
    EXPECT_EQ(InstrumentTable::CountInstrumentEntries({"43", "7", "7", " 103"}), 4);

    const std::vector<std::string> numbers = {"43", "7", "103"};
    const InstrumentTable::Entry entry = InstrumentTable::GetInstrumentEntry(numbers, 43);
    EXPECT_EQ(entry.offset, 2); // after 0 and 7
    EXPECT_EQ(entry.name, InstrumentTable::GetKey(43));
    const InstrumentTable::Entry missing = InstrumentTable::GetInstrumentEntry(numbers, 44);
    EXPECT_EQ(missing.offset, 0);
    EXPECT_EQ(missing.name, "");
}

TEST(InstrumentTable, InstrumentEntriesRefuseTextsThatAreNoNumbers)
{
    try
    {
        InstrumentTable::CountInstrumentEntries({"7", "seven"});
        FAIL() << "no exception";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_STREQ(error.what(), "invalid stoi argument");
    }
    EXPECT_THROW(InstrumentTable::GetInstrumentEntry({"99999999999"}, 0), std::out_of_range);
}

TEST(InstrumentTable, SingleCounts)
{
    for (const uint32_t n : {1u, 7u, 50u, 60u})
        EXPECT_EQ(GetSingleCount(n), 2u) << n;
    EXPECT_EQ(GetSingleCount(13), 12u);
    EXPECT_EQ(GetSingleCount(26), 10u);
    EXPECT_EQ(GetSingleCount(103), 0u);
    EXPECT_EQ(GetSingleCount(4), 0u);
}

TEST(InstrumentTable, PartDisplayNames)
{
    struct Case
    {
        int index;
        uint32_t instrument;
        const char* prefix;
        const char* label;
    };
    const Case cases[] = {
        {0, 7, "PROG0_", "Upper"},   {1, 7, "PROG1_", "Lower"},     {1, 13, "Voice1_", "Voice 2"},
        {9, 26, "Voice9_", "Voice 10"}, {2, 60, "_Slot2_", "Part 2"}, {0, 60, "", ""},
        {1, 1, "_Slot1_", "Part 1"}, {3, 4, "Patch3_", "Patch 4"},   {1, 103, "", ""},
    };
    for (const Case& c : cases)
    {
        const PartDisplayName name = GetPartDisplayName(c.index, c.instrument);
        EXPECT_EQ(name.paramPrefix, c.prefix) << c.index << " " << c.instrument;
        EXPECT_EQ(name.label, c.label) << c.index << " " << c.instrument;
    }
}
