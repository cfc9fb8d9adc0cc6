#include "Utf8ToUtf16.h"

#include <QString>
#include <gtest/gtest.h>

namespace soramado {
namespace {

TEST(Utf8ToUtf16, AgreesWithQtForEveryEncodedLength) {
    // Runs of each length around the eight-byte ASCII blocks, mixed in every order.
    const char* pieces[] = {"a", "abcdefgh", "abcdefghijklmnopq", "é", "英会話", "😀", "\x7f", "߿", "￿"};
    std::u16string buffer;
    for (const char* first : pieces) {
        for (const char* second : pieces) {
            for (const char* third : pieces) {
                const std::string text = std::string(first) + second + third;
                utf8ToUtf16(text, buffer);
                EXPECT_EQ(QString::fromStdU16String(buffer), QString::fromUtf8(text)) << text;
            }
        }
    }
    utf8ToUtf16("", buffer);
    EXPECT_TRUE(buffer.empty());
}

}  // namespace
}  // namespace soramado
