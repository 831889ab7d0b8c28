#include "wrapperlib/src/actions/ModMatrixManager.h"

#include "basictools/stlutils/CException.h"
#include "jucenorvanelib/src/testsupport/PresetManagerFakes.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

constexpr uint32_t kEngineSources = 8;
constexpr uint32_t kEngineDestinations = 4;
constexpr uint32_t kRows = 4;
constexpr uint32_t kColumns = 4;

std::string Numbered(const char* prefix, uint32_t index)
{
    std::string name = prefix;
    name += std::to_string(index);
    return name;
}

// The editor's 4 x 4 matrix over an engine table of 8 sources and 4 destinations. The cell amounts
// map linearly to -1 ... 1.
class ModMatrixManagerTest : public ActionTestFixture
{
protected:
    ModMatrixManagerTest()
    {
        for (uint32_t i = 0; i < kEngineSources * kEngineDestinations; ++i)
        {
            ParamDescriptor engine = TestInstrument::MakeFloatDescriptor(Numbered("Engine", i), 0.5f);
            engine.mFlags.Clear(ParamFlag::SavedInPreset);
            engine.mFlags.Set(ParamFlag::NotSetModified);
            const uint32_t id = mInstrument.AddInternal(engine);
            if (i == 0)
                mFirstEngine = id;
        }
        for (uint32_t r = 0; r < kRows; ++r)
            mRowSelector[r] = mInstrument.AddInternalFloat(Numbered("Row", r), 0.0f);
        for (uint32_t c = 0; c < kColumns; ++c)
            mColumnSelector[c] = mInstrument.AddInternalFloat(Numbered("Column", c), 0.0f);
        for (uint32_t a = 0; a < kRows * kColumns; ++a)
        {
            ParamDescriptor amount = TestInstrument::MakeFloatDescriptor(Numbered("Amount", a), 0.5f);
            amount.mMapping = MappingTools::MappedRange(-1.0f, 1.0f, 1, 1.0f);
            mAmount[a] = mInstrument.AddInternal(amount);
        }
        mSavedEngine = mInstrument.AddInternalFloat("Saved Engine", 0.5f);
        UseInstrumentInSlot(0);
        mHost.mPresetManager = &mPresetManager;
    }

    static std::string Xml(const std::string& runs, const char* firstAmount = "Engine0")
    {
        return std::string(R"(<modmatrixmanager nb-rows="4" nb-cols="4" engine-src="8" engine-dest="4">)") +
               R"(<first_amount param=")" + firstAmount + R"("/><first_gui_src param="Row0"/>)" +
               R"(<first_gui_dest param="Column0"/>)" + runs + "</modmatrixmanager>";
    }

    std::unique_ptr<ModMatrixManager> Create(const std::string& xml)
    {
        return ModMatrixManager::Create(Parse(xml), SlotResolver(), mHost, mShared);
    }

    std::unique_ptr<ModMatrixManager> CreateFullMatrix()
    {
        return Create(Xml(R"(<gui_amounts param="Amount0" nb_amounts="16"/>)"));
    }

    std::string CreateError(const std::string& xml) { return ErrorOf([&] { Create(xml); }); }

    // A selector value that selects engine entry `index` of `count`.
    static float Selecting(uint32_t index, uint32_t count)
    {
        return (static_cast<float>(index) + 1.5f) / static_cast<float>(count + 1);
    }
    static float NormalisedAmount(float plain) { return (plain + 1.0f) * 0.5f; }

    float Engine(uint32_t source, uint32_t destination) const
    {
        return ValueOf(mFirstEngine + destination * kEngineSources + source);
    }

    Norvane::testing::TestPresetManager mPresetManager;
    uint32_t mFirstEngine = 0;
    uint32_t mRowSelector[kRows] = {};
    uint32_t mColumnSelector[kColumns] = {};
    uint32_t mAmount[kRows * kColumns] = {};
    uint32_t mSavedEngine = 0;
};

} // namespace

TEST(ModMatrixSelectionTest, TheLowestSliceSelectsNothing)
{
    EXPECT_FALSE(ModMatrixManager::SelectionOf(0.0f, 8).mValid);
    EXPECT_EQ(ModMatrixManager::SelectionOf(0.2f, 8), (MatrixSelection{0, true}));
    EXPECT_EQ(ModMatrixManager::SelectionOf(1.0f, 8), (MatrixSelection{7, true}));
    EXPECT_EQ(MatrixSelection{}, (MatrixSelection{5, false}));
}

TEST_F(ModMatrixManagerTest, RoutedAmountsAddUpAndClamp)
{
    auto matrix = CreateFullMatrix();
    Set(mColumnSelector[1], Selecting(2, kEngineDestinations));
    Set(mRowSelector[0], Selecting(3, kEngineSources));
    Set(mRowSelector[2], Selecting(3, kEngineSources));
    EXPECT_EQ(matrix->GetRowSelection(0), (MatrixSelection{3, true}));

    Set(mAmount[0 * kColumns + 1], NormalisedAmount(0.5f));
    Set(mAmount[2 * kColumns + 1], NormalisedAmount(-0.2f));
    EXPECT_NEAR(Engine(3, 2), 0.65f, 1e-5f);

    Set(mAmount[0 * kColumns + 1], NormalisedAmount(1.0f));
    Set(mAmount[2 * kColumns + 1], NormalisedAmount(0.8f));
    EXPECT_EQ(Engine(3, 2), 1.0f);
    Set(mAmount[0 * kColumns + 1], NormalisedAmount(-1.0f));
    Set(mAmount[2 * kColumns + 1], NormalisedAmount(-0.8f));
    EXPECT_EQ(Engine(3, 2), 0.0f);
}

TEST_F(ModMatrixManagerTest, MovingARowReleasesItsOldSource)
{
    auto matrix = CreateFullMatrix();
    Set(mColumnSelector[0], Selecting(1, kEngineDestinations));
    Set(mRowSelector[0], Selecting(3, kEngineSources));
    Set(mAmount[0], NormalisedAmount(0.6f));
    EXPECT_NEAR(Engine(3, 1), 0.8f, 1e-5f);

    Set(mRowSelector[0], Selecting(5, kEngineSources));
    EXPECT_EQ(Engine(3, 1), 0.5f);
    EXPECT_NEAR(Engine(5, 1), 0.8f, 1e-5f);

    // A column moved to its lowest slice releases its destination too.
    Set(mColumnSelector[0], 0.0f);
    EXPECT_EQ(Engine(5, 1), 0.5f);
}

TEST_F(ModMatrixManagerTest, RunsOfCellsFillRowsAndSkipOneAfterEachRun)
{
    auto matrix = Create(Xml(R"(<gui_amounts param="Amount0" nb_amounts="4"/>)"
                             R"(<gui_amounts param="Amount4" nb_amounts="4"/>)"));
    const auto& cells = matrix->GetCellOfAmount();
    for (uint32_t m = 0; m < 4; ++m)
    {
        EXPECT_EQ(cells.at(mAmount[m]).mRow, 0u) << m;
        EXPECT_EQ(cells.at(mAmount[m]).mColumn, m) << m;
        EXPECT_EQ(cells.at(mAmount[4 + m]).mRow, 2u) << m;
        EXPECT_EQ(cells.at(mAmount[4 + m]).mColumn, m) << m;
    }
    EXPECT_EQ(matrix->GetAmountOfCell().at(2 * kColumns + 3), mAmount[7]);
    EXPECT_FALSE(matrix->GetAmountOfCell().contains(kColumns));
}

TEST_F(ModMatrixManagerTest, APresetLoadIsIgnoredAndRebuiltAtItsEnd)
{
    auto matrix = CreateFullMatrix();
    Set(mColumnSelector[0], Selecting(0, kEngineDestinations));
    Set(mRowSelector[0], Selecting(0, kEngineSources));
    Set(mAmount[0], NormalisedAmount(0.4f));
    EXPECT_NEAR(Engine(0, 0), 0.7f, 1e-5f);

    mHost.mPresetLoading = true;
    Set(mRowSelector[0], Selecting(6, kEngineSources));
    Set(mAmount[0], NormalisedAmount(-0.4f));
    EXPECT_NEAR(Engine(0, 0), 0.7f, 1e-5f);
    EXPECT_EQ(matrix->GetRowSelection(0), (MatrixSelection{0, true}));

    mPresetManager.NotifyPresetChanged();
    mHost.mPresetLoading = false;
    EXPECT_EQ(Engine(0, 0), 0.5f);
    EXPECT_NEAR(Engine(6, 0), 0.3f, 1e-5f);
    EXPECT_EQ(matrix->GetRowSelection(0), (MatrixSelection{6, true}));
}

TEST_F(ModMatrixManagerTest, ItLeavesThePresetManagerWhenDestroyed)
{
    auto matrix = CreateFullMatrix();
    EXPECT_TRUE(mPresetManager.HasListeners());
    matrix.reset();
    EXPECT_FALSE(mPresetManager.HasListeners());
    mPresetManager.NotifyPresetChanged();
}

TEST_F(ModMatrixManagerTest, EngineAmountIdsAreRangeChecked)
{
    auto matrix = CreateFullMatrix();
    EXPECT_EQ(matrix->GetEngineAmountParamId(7, 3), mFirstEngine + 3 * kEngineSources + 7);
    EXPECT_THROW(matrix->GetEngineAmountParamId(8, 0), CException);
    EXPECT_THROW(matrix->GetEngineAmountParamId(0, 4), CException);
}

TEST_F(ModMatrixManagerTest, Errors)
{
    const std::string run = R"(<gui_amounts param="Amount0" nb_amounts="16"/>)";
    const struct
    {
        std::string xml;
        const char* expected;
    } cases[] = {
        {Xml(""), "[ModMatrixManager] must declare at least one gui_amounts node"},
        {R"(<modmatrixmanager nb-cols="4" engine-src="8" engine-dest="4"/>)", "Attribute (nb-rows) required not defined"},
        {R"(<modmatrixmanager nb-rows="4" nb-cols="4" engine-src="8" engine-dest="4"/>)",
         "[ModMatrixManager] node first_amount missing"},
        {Xml(R"(<gui_amounts nb_amounts="4"/>)"), "Attribute (param) required not defined"},
        {Xml(R"(<gui_amounts param="Amount0"/>)"), "Attribute (nb_amounts) required not defined"},
        {Xml(run, "Saved Engine"),
         "[ModMatrixManager] engine amounts parameter must not be saved in preset. Use notsedmodified=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateError(c.xml), c.expected) << c.xml;
}
