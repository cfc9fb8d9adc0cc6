// What a person reads first: --help on every level, and the manual page saying the same.
#include "CliFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <gmock/gmock.h>

#include <set>

namespace soramado::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class CliHelpTest : public CliFixture {
protected:
    static std::vector<std::vector<std::string>> everyHelp() {
        std::vector<std::vector<std::string>> calls{{"--help"}};
        for (const char* command : {"search", "episodes", "record", "subscribe", "unsubscribe", "subscriptions",
                                    "watch", "history", "retry", "skip", "config"})
            calls.push_back({command, "--help"});
        return calls;
    }
};

TEST_F(CliHelpTest, EveryLevelHasUsageExamplesExitCodesAndNoParserLeftovers) {
    for (const auto& args : everyHelp()) {
        SCOPED_TRACE(args.front());
        const CliResult result = cli(args);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_THAT(result.out, HasSubstr("usage: soramado-cli"));
        EXPECT_THAT(result.out, HasSubstr("\nExamples:\n"));
        EXPECT_THAT(result.out, HasSubstr("  5  another run kept the library locked past the wait"));
        for (const char* leftover : {"Excludes", "INT", "TEXT", "[1 - 16]", "Needs:", "REQUIRED", "=2"})
            EXPECT_THAT(result.out, Not(HasSubstr(leftover)));
    }
}

TEST_F(CliHelpTest, HelpNamesTheDefaultsInForce) {
    const CliResult watch = cli({"watch", "--help"});
    EXPECT_THAT(watch.out, HasSubstr("  --jobs N                  recordings at a time, 1 to 16 (now 2)\n"));
    EXPECT_THAT(watch.out,
                HasSubstr("  --into DIR                target folder (now " + musicDir().toStdString() + ")\n"));
}

TEST_F(CliHelpTest, TheManualPageHoldsEveryOptionOfTheHelp) {
    QFile page(QStringLiteral(SORAMADO_CLI_MAN_PAGE));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // roff writes a minus as \-.
    const std::string manual = page.readAll().replace("\\-", "-").toStdString();
    for (const char* section : {".SH FILES", ".SH ENVIRONMENT", ".SH EXIT STATUS", ".SH EXAMPLES", ".SH SEE ALSO"})
        EXPECT_THAT(manual, HasSubstr(section));

    std::set<std::string> options;
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[a-z][a-z-]*"));
    for (const auto& args : everyHelp()) {
        auto matches = option.globalMatch(QString::fromStdString(cli(args).out));
        while (matches.hasNext()) options.insert(matches.next().captured().toStdString());
    }
    EXPECT_GE(options.size(), 14u);
    for (const std::string& name : options) EXPECT_THAT(manual, HasSubstr(name)) << name;
    for (int code = 0; code <= 5; ++code) EXPECT_THAT(manual, HasSubstr(".B " + std::to_string(code) + "\n"));
}

}  // namespace
}  // namespace soramado::test
