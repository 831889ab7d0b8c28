#include "basictools/stlutils/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Norvane::stlutils {
namespace {

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// RFC 4648 section 10 test vectors.
TEST(Base64, EncodesAndDecodesTheStandardVectors)
{
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors)
    {
        const std::vector<uint8_t> bytes = Bytes(plain);
        EXPECT_EQ(EncodeBase64(bytes.data(), bytes.size()), encoded) << plain;
        std::vector<uint8_t> decoded{9, 9};
        EXPECT_TRUE(DecodeBase64(encoded, decoded)) << encoded;
        EXPECT_EQ(decoded, bytes) << encoded;
    }
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<uint8_t>(255 - i));
    std::vector<uint8_t> decoded;
    EXPECT_TRUE(DecodeBase64(EncodeBase64(bytes.data(), bytes.size()), decoded));
    EXPECT_EQ(decoded, bytes);
}

TEST(Base64, AnInvalidCharacterKeepsTheBytesBeforeIt)
{
    std::vector<uint8_t> decoded;
    // "Zm9vYmFy" is "foobar": the "*" after "Zm9vYm" leaves "foo" and the "b" of "Ym".
    EXPECT_FALSE(DecodeBase64("Zm9vYm*Fy", decoded));
    EXPECT_EQ(decoded, Bytes("foob"));
    EXPECT_FALSE(DecodeBase64("Zm9v YmFy", decoded));
    EXPECT_EQ(decoded, Bytes("foo"));
    EXPECT_FALSE(DecodeBase64("!", decoded));
    EXPECT_TRUE(decoded.empty());
}

} // namespace
} // namespace Norvane::stlutils
