/*
 * Checks the conversion between 8-bit strings and UTF-16 in both directions: first as a round trip
 * over all 256 byte values, then against fixed pairs, and last for characters that have no byte
 * and turn into a question mark.
 */
#include "platform/Ansi.h"

#include <gtest/gtest.h>
#include <set>

namespace platform {
namespace {

TEST(Ansi, EveryByteRoundTripsThroughItsOwnCharacter) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    const QString text = AnsiToUnicode(all);
    ASSERT_EQ(text.size(), 256);
    // A set drops duplicates, so 256 entries mean that no two bytes share a character.
    EXPECT_EQ(std::set<char16_t>(text.utf16(), text.utf16() + text.size()).size(), 256u);
    EXPECT_EQ(UnicodeToAnsi(text), all);
    EXPECT_EQ(UnicodeToAnsiBytes(text), QByteArray::fromStdString(all));
}

TEST(Ansi, KnownMappings) {
    struct Case {
        unsigned char byte;
        char16_t character;
    };
    const Case cases[] = {
        {0x41, u'A'},   {0x80, u'€'},   {0x8A, u'Š'},   {0x9F, u'Ÿ'},   {0xE4, u'ä'},   {0xA0, 0x00A0},
        {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D}, {0x99, u'™'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(AnsiCharToUnicode(c.byte), c.character);
        EXPECT_EQ(UnicodeCharToAnsi(c.character), c.byte);
    }
}

TEST(Ansi, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach) {
    EXPECT_EQ(UnicodeToAnsi(u"a€b"),
              "a\x80"
              "b");
    EXPECT_EQ(UnicodeToAnsi(u"Ā"), "?");
    EXPECT_EQ(UnicodeToAnsi(u"\u0080"), "?");  // its byte stands for the euro sign
    // U+1F600 takes two UTF-16 units, a surrogate pair, yet must give one mark, not two.
    EXPECT_EQ(UnicodeToAnsi(u"x\U0001F600y"), "x?y");
    EXPECT_EQ(UnicodeToAnsi(u"\xD800"), "?");  // a lone surrogate
}

}  // namespace
}  // namespace platform
