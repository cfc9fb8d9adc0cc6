#include "catalogue/Utf8ToUtf16.h"

#include <QString>
#include <gtest/gtest.h>

namespace soramado {
namespace {

TEST(Utf8ToUtf16, AgreesWithQtForEveryEncodedLength) {
    // Runs of each length around the eight-byte ASCII blocks, mixed in every order.
    const char* pieces[] = {"a", "abcdefgh", "abcdefghijklmnopq", "é", "英会話", "😀", "\x7f", "߿", "￿"};
    std::vector<char16_t> buffer;  // starts empty, so growing is tested too
    for (const char* first : pieces) {
        for (const char* second : pieces) {
            for (const char* third : pieces) {
                const std::string text = std::string(first) + second + third;
                const auto converted = utf8ToUtf16(text, buffer);
                EXPECT_EQ(QStringView(converted).toString(), QString::fromUtf8(text)) << text;
            }
        }
    }
    EXPECT_TRUE(utf8ToUtf16("", buffer).empty());
}

}  // namespace
}  // namespace soramado
