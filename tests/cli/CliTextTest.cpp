// Outside text on the terminal: titles from the feed never drive it (controls shown as <0xNN>),
// never break a line's fields (a tab becomes a blank), and what is unknown shows as such.
#include "CliFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gmock/gmock.h>

namespace soramado::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// A title with a tab, ESC starting a colour, BEL, and the C1 control CSI (U+009B).
const std::string kHostileSeries =
    "Night\tTalk \x1b[31mred\x07 \xc2\x9b"
    "2J";
// The expected display: each tab becomes a blank, and each control shows as <0xNN> of its code
// point, so the two UTF-8 bytes of U+009B show as one <0x9B>.
const std::string kHostileSeriesShown = "Night Talk <0x1B>[31mred<0x07> <0x9B>2J";
const std::string kHostileEpisode = "Part\t1\x1b]0;owned\x07";
// The OSC sequence ESC ] 0; ... BEL sets a terminal's title when it is printed raw, so the shown
// form must keep ESC and BEL escaped.
const std::string kHostileEpisodeShown = "Part 1<0x1B>]0;owned<0x07>";

// Returns true when text holds a C0 control other than tab or newline, DEL, or a C1 control in its
// UTF-8 form (0xC2 followed by 0x80 to 0x9F); tab and newline are allowed because the output uses
// them as its own separators.
bool holdsRawControls(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return true;
        // The i + 1 < size check keeps a lone 0xC2 at the end from reading past the string.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// Splits a line at every tab; n tabs give n + 1 fields, so "a\t\tb" gives "a", "" and "b".
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    // The last field: what follows the final tab, or the whole line when it has no tab.
    fields.push_back(line.substr(start));
    return fields;
}

class CliTextTest : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        // Its stream is at gone/stream.m3u8, which record is expected to fail on; its id is kept
        // for the record command below.
        FakeEpisode missing = episode(kHostileEpisode, "2026-12-14", "gone/stream.m3u8");
        // Built directly with an empty third field; the text listing shows its length as "-" and
        // the JSON gives null.
        FakeEpisode unknownLength{"No Length", "12月1日", "", catalogue->streamUrl("other.m3u8")};
        catalogue->setSeries({{kHostileSeries, "SITE9", "01", {missing, unknownLength}}});
        // Read after episode() has filled in contentsId, which carries the hostile title.
        id_ = missing.contentsId;
    }
    std::string id_;
};

TEST_F(CliTextTest, ListingsKeepTheirFieldsAndShowControls) {
    const CliResult search = cli({"search", "Night"});
    EXPECT_EQ(search.out, kHostileSeriesShown + "\tSITE9\t01\n");

    const CliResult episodes = cli({"episodes", "Night"});
    const std::string url = catalogue->streamUrl("other.m3u8");
    // The episode id carries the hostile title too, so it is escaped in the same way as the title
    // field.
    const std::string idShown =
        "[radio]vod;Part 1<0x1B>]0;owned<0x07>;r1;2026-12-14T06:00:00+09:00_2026-12-14T06:00:06+09:00";
    // The two rows follow the catalogue's order, the failing episode first and the one of unknown
    // length second.
    EXPECT_EQ(episodes.out, kHostileSeriesShown + "\t" + kHostileEpisodeShown + "\t2026-12-14 放送\t0:00:06\t" +
                                idShown + "\t" + catalogue->streamUrl("gone/stream.m3u8") + "\n" + kHostileSeriesShown +
                                "\tNo Length\t12月1日\t-\t" + url + "\t" + url + "\n");
}

TEST_F(CliTextTest, AnEpisodeOfUnknownLengthHasNullSecondsInJson) {
    const QJsonArray rows =
        QJsonDocument::fromJson(QByteArray::fromStdString(cli({"episodes", "Night", "--json"}).out)).array();
    ASSERT_EQ(rows.size(), 2);
    // 6 seconds, the same length the text listing shows as 0:00:06.
    EXPECT_EQ(rows[0].toObject()["duration_seconds"], QJsonValue(6));
    EXPECT_TRUE(rows[1].toObject()["duration_seconds"].isNull());
    EXPECT_TRUE(rows[1].toObject()["duration"].isNull());
}

TEST_F(CliTextTest, FailureLinesAndHistoryShowControlsEscaped) {
    const CliResult record = cli({"record", id_});
    EXPECT_EQ(record.code, 4);
    // Both the failure line on stdout and the message on stderr show the escaped series and title.
    EXPECT_EQ(record.out, "failed: " + kHostileSeriesShown + " / " + kHostileEpisodeShown + "\n");
    EXPECT_THAT(record.err, StartsWith("soramado-cli: Recording \"" + kHostileSeriesShown + " / " +
                                       kHostileEpisodeShown + "\" failed: "));
    // Checks stdout and stderr together, so a raw control in either fails the test.
    EXPECT_FALSE(holdsRawControls(record.out + record.err)) << record.out << record.err;

    const CliResult history = cli({"history"});
    ASSERT_EQ(history.code, 0);
    // No empty line, so the single history entry is the whole output and splitting it yields one
    // row.
    ASSERT_THAT(history.out, Not(HasSubstr("\n\n")));
    // The trailing newline is dropped first; otherwise the last field would end with it.
    const std::vector<std::string> fields = fieldsOf(history.out.substr(0, history.out.size() - 1));
    // state, when, series, title, tries, file, size, length, last error
    ASSERT_EQ(fields.size(), 9u) << history.out;
    EXPECT_EQ(fields[0], "failed");
    EXPECT_EQ(fields[2], kHostileSeriesShown);
    EXPECT_EQ(fields[3], kHostileEpisodeShown);
    // The failed record counts as one try; the "when" field is not checked.
    EXPECT_EQ(fields[4], "1 try");
    EXPECT_EQ(fields[5], "-");
    EXPECT_EQ(fields[6], "-");
    EXPECT_EQ(fields[7], "-");
    EXPECT_FALSE(holdsRawControls(history.out)) << history.out;
}

}  // namespace
}  // namespace soramado::test
