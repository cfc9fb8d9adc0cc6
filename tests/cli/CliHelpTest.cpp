// What a person reads first: --help on every level, and the manual page saying the same.
#include "CliFixture.h"
#include "cli/CommandDeclaration.h"

#include <QFile>
#include <QRegularExpression>
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace soramado::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class CliHelpTest : public CliFixture {
protected:
    // The top-level help plus each listed command's own help page.
    static std::vector<std::vector<std::string>> everyHelp() {
        std::vector<std::vector<std::string>> calls{{"--help"}};
        for (const char* command : {"search", "episodes", "record", "subscribe", "unsubscribe", "subscriptions",
                                    "watch", "history", "retry", "skip", "config"})
            calls.push_back({command, "--help"});
        return calls;
    }
};

// Each page must show the usage line, an Examples section and the exit-code list, with the line
// for code 5 as the sample. It must also contain none of the listed fragments, such as the type
// name INT or a range written as "[1 - 16]".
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

// Help appends the value in force as "(now …)": the default of 2 for --jobs and the fixture's
// music folder for --into. The alignment must match exactly.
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
    // An option is one or two dashes followed by lowercase letters and dashes, with no word
    // character or dash before it. So the "-cli" in "soramado-cli" does not count, and upper-case
    // placeholders such as N or DIR are never matched.
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[a-z][a-z-]*"));
    for (const auto& args : everyHelp()) {
        auto matches = option.globalMatch(QString::fromStdString(cli(args).out));
        while (matches.hasNext()) options.insert(matches.next().captured().toStdString());
    }
    // At least 14 distinct options must be found, so the check below cannot pass on an empty set.
    EXPECT_GE(options.size(), 14u);
    for (const std::string& name : options) EXPECT_THAT(manual, HasSubstr(name)) << name;
    // Each exit code from 0 to 5 must appear as a line of its own, ".B N".
    for (int code = 0; code <= 5; ++code) EXPECT_THAT(manual, HasSubstr(".B " + std::to_string(code) + "\n"));
}

// The manual page as plain text, section by section: each .TP entry's tag and body, the
// markup (macros, font changes, quotes) taken off and "\-" read as "-".
struct ManualEntry {
    // The tag is the plain text of the line after .TP.
    std::string tag;
    // The body is the lines that follow, up to the next .TP, .PP or section.
    std::string body;
};

struct ManualSection {
    // The text is every plain line of the section, entries included, which the whole-word searches
    // run over.
    std::string text;
    std::vector<ManualEntry> entries;
};

// A request line drops its macro name: '.B "--jobs N"' becomes '"--jobs N"', and a bare ".PP"
// becomes empty. Then the font changes \fB, \fI, \fR and \fP, and all double quotes, are removed,
// leaving "--jobs N".
std::string plainRoff(std::string line) {
    if (line.starts_with('.')) {
        const std::size_t space = line.find(' ');
        line = space == std::string::npos ? std::string() : line.substr(space + 1);
    }
    static const QRegularExpression markup(QStringLiteral("\\\\f[BIRP]|\""));
    return QString::fromStdString(line).remove(markup).toStdString();
}

std::map<std::string, ManualSection> manualSections() {
    QFile page(QStringLiteral(SORAMADO_CLI_MAN_PAGE));
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only return from a void function.
    // If the open fails, the page reads as empty, no sections result, and the caller's ASSERT on
    // the section names fails.
    EXPECT_TRUE(page.open(QIODevice::ReadOnly));
    std::map<std::string, ManualSection> sections;
    ManualSection* section = nullptr;
    bool tagNext = false;
    for (const QByteArray& raw : page.readAll().replace("\\-", "-").split('\n')) {
        const std::string line = raw.toStdString();
        if (line.starts_with(".SH ")) {
            // Pointers to std::map values stay valid when later sections are inserted. A repeated
            // .SH name continues the same section.
            section = &sections[line.substr(4)];
            continue;
        }
        // Lines before the first .SH belong to no section.
        if (section == nullptr) continue;
        if (line == ".TP") {
            tagNext = true;
            continue;
        }
        const std::string text = plainRoff(line);
        section->text += text + '\n';
        if (tagNext) section->entries.push_back({text, {}});
        else if (!section->entries.empty() && line != ".PP") section->entries.back().body += text + '\n';
        tagNext = false;
        if (line == ".PP") section->entries.push_back({});
    }
    return sections;
}

// Matches a whole word, where a letter, digit, underscore or '-' next to it breaks the match:
// "--jobs" is found in "--jobs N" but not in "--jobs-max", and "set" is not found in "reset". The
// word is escaped, so its characters are matched literally.
bool holdsWord(const std::string& text, const std::string& word) {
    const QRegularExpression pattern(
        QStringLiteral("(?<![\\w-])%1(?![\\w-])").arg(QRegularExpression::escape(QString::fromStdString(word))));
    return pattern.match(QString::fromStdString(text)).hasMatch();
}

// The table the parser, --help and the completion are made from, and the manual page, which is
// written by hand: every command, option, exit code and setting of the one is in the other.
TEST_F(CliHelpTest, TheManualPageAndTheCommandTableAgree) {
    const std::map<std::string, ManualSection> sections = manualSections();
    for (const char* name : {"SYNOPSIS", "COMMANDS", "OPTIONS", "EXIT STATUS", "ENVIRONMENT"})
        ASSERT_EQ(sections.count(name), 1u) << name;
    const ManualSection& synopsis = sections.at("SYNOPSIS");
    const ManualSection& commands = sections.at("COMMANDS");
    const ManualSection& options = sections.at("OPTIONS");
    const cli::ProgramDeclaration& table = cli::commandTable();

    // Returns the first OPTIONS entry whose tag holds the long name, or null if there is none.
    const auto optionEntry = [&](const std::string& option) -> const ManualEntry* {
        for (const ManualEntry& entry : options.entries)
            if (holdsWord(entry.tag, option)) return &entry;
        return nullptr;
    };
    std::set<std::string> tableOptions;
    // Both names go into tableOptions, so the reverse check below accepts short forms too. A
    // missing entry fails here and returns null.
    const auto documented = [&](const cli::OptionDeclaration& option) {
        tableOptions.insert(option.name);
        if (!option.shortName.empty()) tableOptions.insert(option.shortName);
        const ManualEntry* entry = optionEntry(option.name);
        EXPECT_NE(entry, nullptr) << option.name;
        return entry;
    };
    // Global options must be documented, but their entries are not checked for command names.
    for (const cli::OptionDeclaration& option : table.globalOptions) documented(option);
    struct Named {
        std::string path;  // "config set"
        std::string word;  // "set"
        const cli::CommandDeclaration* declared;
    };
    std::vector<Named> everyCommand;
    // Only one level of subcommands is walked.
    for (const cli::CommandDeclaration& command : table.commands) {
        everyCommand.push_back({command.name, command.name, &command});
        for (const cli::CommandDeclaration& sub : command.subcommands)
            everyCommand.push_back({command.name + ' ' + sub.name, sub.name, &sub});
    }
    for (const Named& command : everyCommand) {
        SCOPED_TRACE(command.path);
        EXPECT_TRUE(holdsWord(synopsis.text, command.word));
        // A command has an entry of its own; a subcommand is told of in its command's.
        EXPECT_TRUE(std::any_of(commands.entries.begin(), commands.entries.end(), [&](const ManualEntry& entry) {
            // A command must appear in some entry's tag. A subcommand such as "config set" must
            // appear as that phrase in its command's tag or body. The tag and body are joined with
            // '\n' so that the end of the tag and the start of the body cannot form the phrase
            // between them.
            return holdsWord(command.path == command.word ? entry.tag : entry.tag + '\n' + entry.body, command.path);
        }));
        for (const cli::OptionDeclaration& option : command.declared->options) {
            const ManualEntry* entry = documented(option);
            // Each option's entry says which commands take it.
            if (entry != nullptr) {
                // The option's body must name each command that takes it, for example "watch" for
                // --jobs.
                EXPECT_TRUE(holdsWord(entry->body, command.path)) << option.name << ": " << entry->body;
            }
        }
    }
    // Nothing is documented that the parser does not take.
    static const QRegularExpression optionWord(QStringLiteral("(?<![\\w-])--?[a-z][a-z-]*"));
    // Every option word in an OPTIONS tag, short or long, must be one the table declares.
    for (const ManualEntry& entry : options.entries) {
        auto words = optionWord.globalMatch(QString::fromStdString(entry.tag));
        while (words.hasNext()) {
            const std::string word = words.next().captured().toStdString();
            EXPECT_EQ(tableOptions.count(word), 1u) << word;
        }
    }
    // Every exit code the help lists.
    static const QRegularExpression exitLine(QStringLiteral("^  (\\d)  "), QRegularExpression::MultilineOption);
    auto codes = exitLine.globalMatch(QString::fromStdString(table.exitCodes));
    int listed = 0;
    while (codes.hasNext()) {
        const std::string code = codes.next().captured(1).toStdString();
        ++listed;
        EXPECT_TRUE(std::any_of(sections.at("EXIT STATUS").entries.begin(), sections.at("EXIT STATUS").entries.end(),
                                [&](const ManualEntry& entry) { return entry.tag == code; }))
            << code;
    }
    // Exactly eight exit codes must be listed, so a change to the list's layout that made the
    // regex miss lines fails here.
    EXPECT_EQ(listed, 8);
    // For each setting, both its environment variable and its setting name must appear as whole
    // words in ENVIRONMENT.
    for (const SettingName& setting : settingNames()) {
        EXPECT_TRUE(holdsWord(sections.at("ENVIRONMENT").text, std::string(setting.variable))) << setting.variable;
        EXPECT_TRUE(holdsWord(sections.at("ENVIRONMENT").text, std::string(setting.name))) << setting.name;
    }
}

}  // namespace
}  // namespace soramado::test
