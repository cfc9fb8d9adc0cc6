// What soramado-cli tells the shell scripts of packaging/completion: every word comes from the
// command table the parser and --help are made from, so a command added there completes too.
#include "CliFixture.h"

#include <gmock/gmock.h>

namespace soramado::test {
namespace {

// A test gets a temporary home and a loopback catalogue from CliFixture, so the two subscriptions
// made below are kept apart from every other test.
class CliCompletionTest : public CliFixture {};

// One completion request: a name for the failure trace, the words typed so far and the exact
// standard output expected.
struct CompletionCase {
    const char* name;
    std::vector<std::string> words;  // after the program's name; the last is being written
    // The first line of the answer names the kind of completion: "words", "folders" or "files".
    // For words, each candidate then follows as "word\tdescription", and the description is empty
    // for plain values.
    const char* answer;
};

TEST_F(CliCompletionTest, EachPlaceIsCompletedFromTheCommandTable) {
    // The unsubscribe cases expect these two keywords back verbatim, '|' and the Japanese text
    // included. ASSERT stops the test if subscribing fails, since those cases would then be
    // meaningless.
    ASSERT_EQ(cli({"subscribe", "Jazz|ジャズ"}).code, 0);
    ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);
    // "AnOptionsValueInForceIsLeftOut" checks that --into is described as "target folder" without
    // the "(now DIR)" that --help adds. In "TheWordAfterAnOptionsValueIsAnArgument", --ca-file
    // takes "ca.pem", so "con" is completed as a command. After "--" nothing more is offered as an
    // option, even a word starting with '-'.
    const CompletionCase cases[] = {
        {"Commands",
         {""},
         "words\n"
         "search\tlist the series whose title matches REGEX\n"
         "episodes\tlist the episodes of the matching series (or --series)\n"
         "record\trecord episodes by the id episodes lists\n"
         "subscribe\tfollow the series matching REGEX\n"
         "unsubscribe\tstop following REGEX\n"
         "subscriptions\tlist the keywords followed\n"
         "watch\trecord every new episode of the followed series\n"
         "feeds\twrite the podcast feeds of the recordings for a web server\n"
         "history\twhat was recorded, what failed and why\n"
         "status\thow the unattended runs are doing\n"
         "retry\tmake failed, missed, skipped or removed episodes due at the next run\n"
         "skip\tnever record these episodes in watch runs\n"
         "config\tshow the settings in force, or write one\n"},
        {"CommandsByTheirStart",
         {"su"},
         "words\nsubscribe\tfollow the series matching REGEX\nsubscriptions\tlist the keywords followed\n"},
        {"CommandAfterAGlobalOption",
         {"--trace", "ret"},
         "words\nretry\tmake failed, missed, skipped or removed episodes due at the next run\n"},
        {"OptionsOfTheCommandThenGlobalOnes",
         {"history", "--"},
         "words\n"
         "--json\tone JSON array of episodes with named fields\n"
         "--failed\tonly the episodes that failed\n"
         "--missed\tonly those that left the catalogue unrecorded, with every reason\n"
         "--trace\twrite the HTTP traffic log to standard error\n"
         "--api-base-url\tthe radio web API, https://HOST[:PORT]\n"
         "--ca-file\ta PEM file of extra trusted root certificates\n"
         "--ffmpeg-folder\twhere ffmpeg and ffprobe are (else PATH)\n"
         "--help\tshow this help and exit\n"
         "--version\tshow the version and exit\n"},
        {"AnOptionByItsStart", {"watch", "--d"}, "words\n--dry-run\tprint what would be recorded, record nothing\n"},
        {"AnOptionsValueInForceIsLeftOut", {"record", "--in"}, "words\n--into\ttarget folder\n"},
        {"AFolder", {"watch", "--into", ""}, "folders\n"},
        {"AFolderForAGlobalOptionAfterTheCommand", {"search", "--ffmpeg-folder", "/us"}, "folders\n"},
        {"AFile", {"--ca-file", ""}, "files\n"},
        {"Jobs", {"watch", "--jobs", ""}, "words\n1\t\n2\t\n3\t\n4\t\n5\t\n6\t\n7\t\n8\t\n"},
        {"AnAddress", {"--api-base-url", ""}, "words\nhttps://\t\n"},
        {"TheWordAfterAnOptionsValueIsAnArgument",
         {"--ca-file", "ca.pem", "con"},
         "words\nconfig\tshow the settings in force, or write one\n"},
        {"FreeText", {"search", ""}, "words\n"},
        {"BothIdsOfASeriesAreFreeText", {"episodes", "--series", "SITE1", ""}, "words\n"},
        {"AfterTheSeriesComesTheKeyword", {"episodes", "--series", "SITE1", "01", ""}, "words\n"},
        {"TheKeywordsFollowed", {"unsubscribe", ""}, "words\nJazz|ジャズ\tfollowed\n英会話\tfollowed\n"},
        {"TheKeywordsFollowedByTheirStart", {"unsubscribe", "J"}, "words\nJazz|ジャズ\tfollowed\n"},
        {"ASubcommand", {"config", ""}, "words\nset\twrite one setting into the settings file\n"},
        {"SettingKeys",
         {"config", "set", ""},
         "words\napi-base-url\t\nca-file\t\nmusic-folder\t\njobs\t\nffmpeg-folder\t\nfeed-base-url\t\nstale-after\t\nkeep\t\nkeep-days\t\nmin-free\t\n"},
        {"ASettingsValueIsFreeText", {"config", "set", "jobs", ""}, "words\n"},
        {"EveryIdIsFreeText", {"retry", "a", "b", ""}, "words\n"},
        {"AfterTheLastArgument", {"unsubscribe", "Jazz", ""}, "words\n"},
        {"AnUnknownCommand", {"frobnicate", ""}, "words\n"},
        {"OptionsEndAtTwoDashes", {"search", "--", "-"}, "words\n"},
    };
    // Each case is sent as soramado-cli __complete followed by its words, and the last word is the
    // partial one being completed.
    for (const CompletionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"__complete"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const CliResult result = cli(args);
        // Every case, even an unknown command, must exit 0 with nothing on standard error, so a
        // shell script can use the output as it is.
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.out, c.answer);
        EXPECT_EQ(result.err, "");
    }
}

}  // namespace
}  // namespace soramado::test
