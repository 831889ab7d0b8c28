#include "jucenorvanelib/src/PresetBrowser/BrowserNameHelpers.h"

#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/PresetBrowser/IProductInformationSource.h"

#include <gtest/gtest.h>

using namespace Norvane::JuceNorvaneLib;
namespace fs = std::filesystem;

TEST(BrowserNameHelpers, ValidateNameCodes)
{
    const std::pair<std::string, int32_t> cases[] = {
        {"", 1},       {" Pad", 2},   {"Pad ", 2},   {".Pad", 3},  {"Pad.", 3}, {"lpt3", 4}, {"Con", 4},
        {"com9", 4},   {"COM10", 0},  {"CON.txt", 0}, {"NUL ", 2}, {"Pad", 0},  {"Big Pad", 0}, {" ", 2},
        {"P.a.d", 0},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(ValidateName(name), code) << '"' << name << '"';
}

TEST(BrowserNameHelpers, ValidationMessages)
{
    EXPECT_EQ(GetNameValidationMessage(0, "preset"), "");
    EXPECT_EQ(GetNameValidationMessage(1, "playlist"), "playlist name cannot be empty.");
    EXPECT_EQ(GetNameValidationMessage(2, "preset"), "preset name cannot start or end with a space.");
    EXPECT_EQ(GetNameValidationMessage(3, "preset"), "preset name cannot start or end with a dot.");
    EXPECT_EQ(GetNameValidationMessage(4, "tag"), "tag name cannot be used because it's reserved by the system.");
    EXPECT_EQ(GetNameValidationMessage(5, "song"), "song already exists.");
    EXPECT_EQ(GetNameValidationMessage(7, "bank"), "This bank name is not allowed.");
    EXPECT_EQ(GetNameValidationMessage(-1, "bank"), "This bank name is not allowed.");
}

TEST(BrowserNameHelpers, ComparablePathUpperCasesOnlyTheDriveLetter)
{
    EXPECT_EQ(GetComparablePath("c:/Presets/Pad", false), GetComparablePath("C:/Presets/Pad", false));
    EXPECT_NE(GetComparablePath("C:/presets/Pad", false), GetComparablePath("C:/Presets/Pad", false));
    EXPECT_EQ(GetComparablePath("c:", false), "c:");
    EXPECT_EQ(GetComparablePath("ab/c", false), "ab/c");

    Norvane::testing::TempFolder folder;
    const std::string file = folder.Write("Pack/Name", "x");
    EXPECT_EQ(GetComparablePath(folder.Path() / "Pack/../Pack/./Name", true), file);
    EXPECT_EQ(GetComparablePath(folder.Path() / "Pack/../Missing", false), folder / "Missing");
    // A missing file cannot be made canonical: the path is kept as written.
    EXPECT_EQ(GetComparablePath("x:/gone/../file", true), "X:/gone/../file");
}

namespace {

class FixedProductInformation : public IProductInformationSource
{
public:
    explicit FixedProductInformation(std::optional<nlohmann::json> answer) : mAnswer(std::move(answer)) {}
    std::optional<nlohmann::json> GetProductInformation(uint32_t productId) const override
    {
        return productId == 103 ? mAnswer : std::nullopt;
    }

private:
    std::optional<nlohmann::json> mAnswer;
};

} // namespace

TEST(BrowserNameHelpers, ProductUrlOnlyForANonEmptyTextKey)
{
    const FixedProductInformation source(nlohmann::json{
        {"FAQUrl", "https://example.com/faq"}, {"BuyProductUrl", ""}, {"OverviewUrl", 3}});
    const std::optional<juce::URL> faq = GetProductUrl(&source, 103, "FAQUrl");
    ASSERT_TRUE(faq.has_value());
    EXPECT_EQ(faq->toString(false), "https://example.com/faq");
    EXPECT_FALSE(GetProductUrl(&source, 103, "BuyProductUrl"));
    EXPECT_FALSE(GetProductUrl(&source, 103, "OverviewUrl"));
    EXPECT_FALSE(GetProductUrl(&source, 103, "ResourcesUrl"));
    EXPECT_FALSE(GetProductUrl(&source, 7, "FAQUrl"));
    EXPECT_FALSE(GetProductUrl(nullptr, 103, "FAQUrl"));
    const FixedProductInformation notAnObject(nlohmann::json::array({"FAQUrl"}));
    EXPECT_FALSE(GetProductUrl(&notAnObject, 103, "FAQUrl"));
}
