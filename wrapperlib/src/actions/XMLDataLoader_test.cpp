#include "wrapperlib/src/actions/XMLDataLoader.h"

#include "basictools/stlutils/CException.h"
#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/testsupport/ActionTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Norvane;
using namespace Norvane::WrapperLib;
using namespace Norvane::WrapperLib::testing;

namespace {

using RoutingBits = XMLDataLoader::RoutingBits;

std::string DataFile(const std::string& name)
{
    std::string path = KESTREL_SOURCE_DIR;
    path += "/wrapperlib/src/actions/testdata/xml_data_loader/";
    path += name;
    return path;
}

class XMLDataLoaderTest : public ActionTestFixture
{
protected:
    XMLDataLoaderTest()
    {
        mAlgorithm = mInstrument.AddVstList("Algorithm", {"1", "2", "3", "4"});
        mRouting = mInstrument.AddInternalData("Routing", std::string(6, '\x7f'));
        UseInstrumentInSlot(0);
    }

    // A loader over the files given, in value order.
    std::unique_ptr<XMLDataLoader> Create(const std::vector<std::string>& files)
    {
        std::string xml = R"(<xml_data_loader src="Algorithm" dest="Routing">)";
        for (const std::string& file : files)
        {
            xml += R"(<child path=")";
            xml += DataFile(file);
            xml += R"("/>)";
        }
        xml += "</xml_data_loader>";
        return CreateFromText(xml);
    }

    std::unique_ptr<XMLDataLoader> CreateFromText(const std::string& xml)
    {
        return XMLDataLoader::Create(Parse(xml), SlotResolver(), mHost, mShared);
    }

    std::vector<uint8_t> Routing() const
    {
        const ParamValue& value = mManager.GetParamInterface(mRouting).GetValue();
        return {value.GetData(), value.GetData() + value.GetSize()};
    }
    size_t RoutingWrites() const
    {
        size_t count = 0;
        for (const auto& edit : mManager.GetAppliedEdits())
            count += edit.mParamId == mRouting ? 1 : 0;
        return count;
    }
    void Set(float value) { mManager.SetParamValue(kOriginHost, mAlgorithm, ParamValue(value)); }

    uint32_t mAlgorithm = 0, mRouting = 0;
};

const std::vector<uint8_t> kUntouched(6, 0x7f);

} // namespace

TEST_F(XMLDataLoaderTest, DataFilesPackIntoSixBytes)
{
    const struct
    {
        const char* file;
        std::optional<RoutingBits> expected;
    } cases[] = {
        {"two_sources.xml", RoutingBits{0x00, 0x10, 0x02, 0x00, 0x00, 0x00}},
        {"empty.xml", RoutingBits{}},
        // Bits outside 0 ... 47 are ignored; ids read like stoi.
        {"outside_matrix.xml", RoutingBits{0x01, 0x00, 0x00, 0x00, 0x00, 0x80}},
        {"missing_src_id.xml", std::nullopt},
        {"bad_id.xml", std::nullopt},
        {"broken.xml", std::nullopt},
        {"no_such_file.xml", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XMLDataLoader::ReadRoutingFile(DataFile(c.file)), c.expected) << c.file;
}

TEST_F(XMLDataLoaderTest, FailuresAreLoggedWithTheirTexts)
{
    Norvane::testing::LogCapture log;
    XMLDataLoader::ReadRoutingFile(DataFile("bad_id.xml"));
    XMLDataLoader::ReadRoutingFile(DataFile("broken.xml"));
    XMLDataLoader::ReadRoutingFile(DataFile("no_such_file.xml"));
    const std::string text = log.Text();
    EXPECT_NE(text.find("[XML] Error on parse XML data file " + DataFile("bad_id.xml") + " : invalid stoi argument"),
              std::string::npos);
    EXPECT_NE(text.find(" Error on opening XML file : algorithm = " + DataFile("broken.xml")), std::string::npos);
    EXPECT_NE(text.find("[XML] Error on parse algorithm file " + DataFile("no_such_file.xml")), std::string::npos);
}

TEST_F(XMLDataLoaderTest, TheSourceValueSelectsTheFile)
{
    auto loader = Create({"empty.xml", "missing_src_id.xml", "bad_id.xml", "two_sources.xml"});
    ASSERT_EQ(loader->GetDataFiles().size(), 4u);

    Set(1.0f);
    EXPECT_EQ(Routing(), (std::vector<uint8_t>{0x00, 0x10, 0x02, 0x00, 0x00, 0x00}));
    Set(0.0f);
    EXPECT_EQ(Routing(), std::vector<uint8_t>(6, 0));

    // A file with a missing id leaves the destination as it was.
    Set(0.3f);
    EXPECT_EQ(Routing(), std::vector<uint8_t>(6, 0));
}

TEST_F(XMLDataLoaderTest, TheSameFloatLoadsOnceADataBlockAlways)
{
    auto loader = Create({"two_sources.xml", "empty.xml", "empty.xml", "empty.xml"});
    loader->ParamChangedNotification(mAlgorithm, ParamValue(0.1f), kOriginHost);
    EXPECT_EQ(RoutingWrites(), 1u);
    mManager.SetParamValue(kOriginBookkeeping, mRouting, ParamValue(kUntouched.data(), kUntouched.size()));
    loader->ParamChangedNotification(mAlgorithm, ParamValue(0.1f), kOriginHost);
    EXPECT_EQ(Routing(), kUntouched);

    const uint8_t block[2] = {1, 2};
    loader->ParamChangedNotification(mAlgorithm, ParamValue(block, sizeof(block)), kOriginHost);
    EXPECT_EQ(Routing()[1], 0x10);
    mManager.SetParamValue(kOriginBookkeeping, mRouting, ParamValue(kUntouched.data(), kUntouched.size()));
    loader->ParamChangedNotification(mAlgorithm, ParamValue(block, sizeof(block)), kOriginHost);
    EXPECT_EQ(Routing()[1], 0x10);
}

TEST_F(XMLDataLoaderTest, Errors)
{
    EXPECT_EQ(ErrorOf([&] { Create({"empty.xml", "empty.xml", "empty.xml"}); }),
              "[XMLDataLoader] Number of child:  3 != Numbers of param values: 4");
    // A file that is not found adds nothing, which the count then refuses.
    EXPECT_EQ(ErrorOf([&] { Create({"empty.xml", "empty.xml", "empty.xml", "no_such_file.xml"}); }),
              "[XMLDataLoader] Number of child:  3 != Numbers of param values: 4");
    EXPECT_EQ(ErrorOf([&] { CreateFromText(R"(<xml_data_loader src="Routing" dest="Routing"/>)"); }),
              "[XMLDataLoader] SrcParam must be discrete: Routing");
    EXPECT_EQ(ErrorOf([&] { CreateFromText(R"(<xml_data_loader src="Algorithm" dest="Routing"><file/></xml_data_loader>)"); }),
              "[XMLDataLoader] Unknown node file");
    EXPECT_EQ(ErrorOf([&] { CreateFromText(R"(<xml_data_loader src="Algorithm" dest="Routing"><child/></xml_data_loader>)"); }),
              "Attribute (path) required not defined");
}
