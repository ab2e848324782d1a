// The window title's bytes in the code pages a Windows process may have: the Western one, the
// UTF-8 one that the program's manifest asks for, and others without the accented letters.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "app/window_title.h"

namespace {

struct CodePageCase {
    unsigned codePage;
    const char* bytes;
};

TEST(WindowTitle, IsWrittenInTheProcessCodePage) {
    const CodePageCase cases[] = {
        {1252, "Programmation \xE9v\xE9nementielle avec GLUt"},          // Western
        {28591, "Programmation \xE9v\xE9nementielle avec GLUt"},         // Latin-1
        {65001, "Programmation \xC3\xA9v\xC3\xA9nementielle avec GLUt"}, // UTF-8
        {1251, "Programmation evenementielle avec GLUt"},                // Cyrillic: nearest
        {1253, "Programmation evenementielle avec GLUt"},                // Greek: nearest
    };
    for (const CodePageCase& c : cases) {
        char title[128];
        ASSERT_TRUE(windowTitleInCodePage(c.codePage, title, sizeof title)) << c.codePage;
        EXPECT_EQ(std::string(title), c.bytes) << "code page " << c.codePage;
    }
}

TEST(WindowTitle, NeverTruncatedSilently) {
    char small[8];
    EXPECT_FALSE(windowTitleInCodePage(65001, small, sizeof small));
    char title[128];
    EXPECT_FALSE(windowTitleInCodePage(12345, title, sizeof title)) << "an unknown code page";
}

} // namespace
