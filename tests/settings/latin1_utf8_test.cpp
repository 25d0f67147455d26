/*
 * Pins the conversions between UTF-8 and Latin-1, and the Windows-1251 conversion used for file
 * names. Latin1FromUtf8 turns each code point up to U+00FF into its single byte and marks other
 * decodable characters with '?'. Broken or cut-off sequences are marked or dropped as each case
 * fixes. Utf8FromLatin1 writes each byte from 0x80 as two bytes. The round trip over all 256 bytes
 * ties the two directions together.
 */
#include "settings/latin1_utf8.h"

#include <gtest/gtest.h>

#include "texts/cp1251.h"

namespace lumiglow {
namespace {

// One conversion: the input bytes and the expected output. The name becomes the test's name.
struct ConversionCase {
  const char* name;
  std::string from;
  std::string to;
};

class Latin1FromUtf8Test : public ::testing::TestWithParam<ConversionCase> {};

// For example, C3 A9 carries 0x03 and 0x29, and 0x03<<6 | 0x29 = 0xE9. D0 96 decodes to 0x416,
// above 0xFF, hence '?'.
TEST_P(Latin1FromUtf8Test, FollowsTheLatin1Rule) {
  EXPECT_EQ(Latin1FromUtf8(GetParam().from), GetParam().to);
}

// A two-byte lead at the end, or before a byte that is no continuation, becomes '?'. A three-byte
// lead with two bytes after it becomes '?', and those bytes are then read on their own. With fewer
// bytes left than its sequence needs, a three- or four-byte lead is dropped with its
// continuations, but a later ASCII byte stays. Stray continuations and the bytes F8 to FF are
// dropped.
INSTANTIATE_TEST_SUITE_P(Cases, Latin1FromUtf8Test,
                         ::testing::Values(ConversionCase{"Ascii", "abc 123", "abc 123"},
                                           ConversionCase{"TwoByteLatin1", "\xC3\xA9", "\xE9"},
                                           ConversionCase{"LowestTwoByte", "\xC2\x80", "\x80"},
                                           ConversionCase{"TwoByteAboveFF", "\xD0\x96", "?"},
                                           ConversionCase{"LeadAtTheEnd", "a\xC3", "a?"},
                                           ConversionCase{"LeadWithoutContinuation",
                                                          "\xC3"
                                                          "A",
                                                          "?A"},
                                           ConversionCase{"ThreeBytes",
                                                          "\xE2\x82\xAC"
                                                          "x",
                                                          "?x"},
                                           ConversionCase{"ThreeByteLeadThenAscii",
                                                          "\xE2"
                                                          "AB",
                                                          "?AB"},
                                           ConversionCase{"ThreeByteOneContinuation",
                                                          "\xE2\x82"
                                                          "A",
                                                          "?A"},
                                           ConversionCase{"ThreeByteCutOff", "\xE2\x82", ""},
                                           ConversionCase{"ThreeByteLeadCutOffBeforeAscii",
                                                          "\xE2"
                                                          "A",
                                                          "A"},
                                           ConversionCase{"FourBytes", "\xF0\x9F\x98\x80", "?"},
                                           ConversionCase{"FourByteCutOff", "x\xF0\x9F\x98", "x"},
                                           ConversionCase{"StrayContinuation",
                                                          "a\x80"
                                                          "b",
                                                          "ab"},
                                           ConversionCase{"BytesF8ToFF",
                                                          "\xF8\xFF"
                                                          "c",
                                                          "c"},
                                           ConversionCase{"CyrillicReadsAsQuestionMarks",
                                                          "\xD0\x9D\xD0\xB5\xD1\x82", "???"}),
                         [](const auto& info) { return std::string(info.param.name); });

class Utf8FromLatin1Test : public ::testing::TestWithParam<ConversionCase> {};

// ASCII passes through. A higher byte b becomes 0xC0 | b>>6, then 0x80 | b&0x3F, so 0xFF gives C3
// BF and 0x80 gives C2 80.
TEST_P(Utf8FromLatin1Test, FollowsTheLatin1Rule) {
  EXPECT_EQ(Utf8FromLatin1(GetParam().from), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8FromLatin1Test,
                         ::testing::Values(ConversionCase{"Ascii", "Key_1=", "Key_1="},
                                           ConversionCase{"E9", "\xE9", "\xC3\xA9"},
                                           ConversionCase{"Lowest", "\x80", "\xC2\x80"},
                                           ConversionCase{"Highest", "\xFF", "\xC3\xBF"},
                                           ConversionCase{"Mixed", "a\xC0z", "a\xC3\x80z"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The string holds all 256 byte values, NUL included, so no byte may be lost or changed in either
// direction.
TEST(Latin1Utf8Test, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Latin1FromUtf8(Utf8FromLatin1(all)), all);
}

// File names cross between the program's 8-bit text and UTF-8 with Windows-1251.
TEST(Cp1251NamesTest, CyrillicNamesRoundTrip) {
  // Each Cyrillic letter becomes one byte, so seven letters give seven bytes.
  const std::string name = Cp1251FromUtf8("Русский");
  EXPECT_EQ(name, "\xD0\xF3\xF1\xF1\xEA\xE8\xE9");
  EXPECT_EQ(Utf8FromCp1251(name), "Русский");
  // A character with no Windows-1251 byte becomes '?'.
  EXPECT_EQ(Cp1251FromUtf8("漢"), "?");
}

}  // namespace
}  // namespace lumiglow
