/*
 * Checks the ASCII helpers against fixed cases: the two trims, and the lowercasing and case-blind
 * comparisons, which fold only the letters A to Z.
 */
#include "common/AsciiText.h"

#include <gtest/gtest.h>

#include <string_view>

namespace soramado {
namespace {

TEST(AsciiText, TheTwoTrimsDifferOnlyInTheLineEnd) {
    struct Case {
        std::string_view text;
        std::string_view blanks;
        std::string_view blanksAndLineEnd;
    };
    // Worked case: " value \r\n \t" under trimBlanks loses its outer blanks but keeps "value
    // \r\n", because CR and LF stop it. Only the other trim strips them, and only at the end, as
    // "\r\nvalue" shows.
    const Case cases[] = {
        {" \tvalue\t ", "value", "value"},
        {"a b", "a b", "a b"},
        {"value\r\n", "value\r\n", "value"},
        {" value \r\n \t", "value \r\n", "value"},
        {"\r\nvalue", "\r\nvalue", "\r\nvalue"},
        {"\r\n", "\r\n", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ascii::trimBlanks(c.text), c.blanks);
        EXPECT_EQ(ascii::trimBlanksAndLineEnd(c.text), c.blanksAndLineEnd);
    }
}

TEST(AsciiText, CaseIsFoldedForAsciiLettersOnly) {
    EXPECT_EQ(ascii::lowerCase("Set-Cookie: ABC xyz @[`{"), "set-cookie: abc xyz @[`{");
    // Latin-1 "Ä" and "ä", and the UTF-8 lead byte of "Ä", stay as they are.
    EXPECT_EQ(ascii::lowerCase("\xC4\xC3\x84"), "\xC4\xC3\x84");
    EXPECT_TRUE(ascii::equalsIgnoringCase("Corners", "cORNERS"));
    // Both pairs differ only in bit 0x20, as upper and lower case letters do, but neither pair is
    // an ASCII letter, so neither may compare equal.
    EXPECT_FALSE(ascii::equalsIgnoringCase("\xC4", "\xE4"));
    EXPECT_FALSE(ascii::equalsIgnoringCase("@", "`"));
    EXPECT_FALSE(ascii::equalsIgnoringCase("corner", "corners"));
    EXPECT_TRUE(ascii::startsWithIgnoringCase("SET-COOKIE: a=b", "set-cookie:"));
    EXPECT_FALSE(ascii::startsWithIgnoringCase("set-cookie", "set-cookie:"));
}

}  // namespace
}  // namespace soramado
