/*
 * Table tests for EpisodeDuration, which takes a start and an end time out of an episode id and
 * returns the whole seconds between them, and for airDayOf, which gives the start's date. Good ids
 * run through Duration and compare the returned count. Bad ids run through DurationError, where
 * failureOf turns the thrown AppError into a kind and message to compare. Parameterised cases are
 * named CaseN by their index, and PrintTo prints the id of a failing case.
 */
#include "CatalogueTesting.h"
#include "catalogue/EpisodeDuration.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace soramado {
namespace {

using test::Failure;
using test::failureOf;

// A good id and its expected whole seconds. The type is int32_t, and 1970-01-01T00:00:00Z to
// 2038-01-19T03:14:07Z is exactly 2147483647 s, the largest value it holds.
struct DurationCase {
    const char* id;
    int32_t seconds;
};

// Lets googletest print a failing case as its id rather than as raw bytes.
void PrintTo(const DurationCase& c, std::ostream* out) { *out << c.id; }

class Duration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(Duration, IsTheWholeSecondsBetweenStartAndEnd) {
    EXPECT_EQ(EpisodeDuration(QString::fromUtf8(GetParam().id)), GetParam().seconds);
}

// Worked examples: 06:00 to 06:15 is 900 s, and the reversed pair also gives 900, so order does
// not matter. 00.5 to 10.0 is 9.5 s, truncated to 9. 06:00+09:00 is 21:00Z the day before, so
// 21:15Z is 900 s later. 06:00-02:30 is 08:30Z, equal to the end, giving 0. 00,250 to 01,750 is
// 1.5 s, giving 1. 23:00 on 28 February 2024 to 01:00 on the leap day is 7200.
INSTANTIATE_TEST_SUITE_P(
    Table, Duration,
    ::testing::Values(DurationCase{"[ra]episode:0;2024-05-01T06:00:00+09:00_2024-05-01T06:15:00+09:00", 900},
                      DurationCase{"[ra]episode:0;2024-05-01T06:15:00+09:00_2024-05-01T06:00:00+09:00", 900},
                      DurationCase{"x;2024-05-01T06:00:00.5+09:00_2024-05-01T06:00:10.0+09:00", 9},
                      DurationCase{"x;2024-05-01T06:00:00+09:00_2024-04-30T21:15:00+00:00", 900},
                      DurationCase{"x;2026-01-02T06:00:00+09:00_2026-01-02T06:50:00+09:00", 3000},
                      DurationCase{"x;1999-12-31T23:30:00Z_2000-01-01T00:30:00Z", 3600},
                      DurationCase{"x;2024-05-01T06:00:00-0230_2024-05-01T08:30:00+0000", 0},
                      DurationCase{"x;2025-03-01T06:00:00,250+09_2025-03-01T06:00:01,750+09", 1},
                      DurationCase{"x;2024-05-01T06:00_2024-05-01T07:00", 3600},
                      DurationCase{"20240501T060000Z_20240501T061500Z", 900},
                      DurationCase{"x;2024-02-28T23:00:00+09:00_2024-02-29T01:00:00+09:00", 7200},
                      // The first ";" before a year and "-" marks the start; other ";" are text.
                      DurationCase{"a;b;12;2024-05-01T06:00:00+09:00_2024-05-01T06:15:00+09:00", 900},
                      // No marker: the start is read from the beginning.
                      DurationCase{"2024-05-01T06:00:00+09:00_2024-05-01T06:15:00+09:00", 900},
                      // No "_": the whole id is the end and the start is the same text.
                      DurationCase{"2024-05-01T06:00:00+09:00", 0},
                      // The longest duration there is room for.
                      DurationCase{"x;1970-01-01T00:00:00Z_2038-01-19T03:14:07Z", 2147483647}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

TEST(Duration, TimesWithoutOffsetAreLocal) {
    const QDateTime start(QDate(2024, 5, 1), QTime(6, 0), Qt::LocalTime);
    // The ".00000" pads the local start to 25 characters, the 19 of the UTC date and time plus the
    // 6 of "+00:00", because the start is cut to the end's length.
    const QString utc = start.toUTC().toString(Qt::ISODate);  // "...Z"
    // Both texts need the same length: the local one carries the offset's length in digits.
    EXPECT_EQ(EpisodeDuration("x;2024-05-01T06:00:00.00000_" + utc.left(19) + "+00:00"), 0);
    // Two times with no offset are both read as local, so 06:00 to 06:15 still gives 900.
    EXPECT_EQ(EpisodeDuration("x;2024-05-01T06:00:00_2024-05-01T06:15:00"), 900);
}

// A bad id, the AppError kind name it must raise, and its exact message.
struct ErrorCase {
    const char* id;
    const char* kind;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.id; }

class DurationError : public ::testing::TestWithParam<ErrorCase> {};

// When EpisodeDuration returns without throwing, failureOf gives nullopt, which fails the
// comparison.
TEST_P(DurationError, NamesTheTextAndThePartThatFails) {
    EXPECT_EQ(failureOf([] { EpisodeDuration(QString::fromUtf8(GetParam().id)); }),
              (Failure{GetParam().kind, QString::fromUtf8(GetParam().message)}));
}

// A non-digit in the date, time or offset gives EDateTimeException naming that part and the text
// read, and an offset of +24:00 also counts as invalid. Digits that form no real instant (month
// 13, 29 February 2023, hour 24) give EConvertError quoting the text. An end ending in Z has 20
// characters, so the start is cut to "2024-05-01T06:00:00+". With no marker the start is the id's
// first 25 characters. 03:14:08Z is one second beyond int32_t and gives ERangeError.
INSTANTIATE_TEST_SUITE_P(
    Table, DurationError,
    ::testing::Values(ErrorCase{"x;2024-05-0xT06:00:00+09:00_2024-05-01T06:15:00+09:00", "EDateTimeException",
                                "日付文字列が無効です: 2024-05-0xT06:00:00+09:00"},
                      ErrorCase{"x;2024-05-01T06:0x:00+09:00_2024-05-01T06:15:00+09:00", "EDateTimeException",
                                "時刻文字列が無効です: 2024-05-01T06:0x:00+09:00"},
                      ErrorCase{"x;2024-05-01T06:00:00+0x:00_2024-05-01T06:15:00+09:00", "EDateTimeException",
                                "時刻オフセット文字列が無効です: 2024-05-01T06:00:00+0x:00"},
                      ErrorCase{"x;2024-05-01T06:00:00+24:00_2024-05-01T06:15:00+09:00", "EDateTimeException",
                                "時刻オフセット文字列が無効です: 2024-05-01T06:00:00+24:00"},
                      ErrorCase{"x;2024-13-01T06:00:00+09:00_2024-05-01T06:15:00+09:00", "EConvertError",
                                "'2024-13-01T06:00:00+09:00' は日付または時刻ではありません"},
                      ErrorCase{"x;2023-02-29T06:00:00+09:00_2023-02-28T06:15:00+09:00", "EConvertError",
                                "'2023-02-29T06:00:00+09:00' は日付または時刻ではありません"},
                      ErrorCase{"x;2024-05-01T24:00:00+09:00_2024-05-01T06:15:00+09:00", "EConvertError",
                                "'2024-05-01T24:00:00+09:00' は日付または時刻ではありません"},
                      // The start is read first; a bad end is named once the start is good.
                      ErrorCase{"x;2024-05-01T06:00:00+09:00_2024-05-01T06:15:00+0900x", "EDateTimeException",
                                "時刻オフセット文字列が無効です: 2024-05-01T06:15:00+0900x"},
                      ErrorCase{"x;2024-05-01_2024-05-01", "EDateTimeException", "時刻文字列が無効です: 2024-05-01"},
                      // The start is cut to the end's length.
                      ErrorCase{"x;2024-05-01T06:00:00+09:00_2024-05-01T06:15:00Z", "EDateTimeException",
                                "時刻オフセット文字列が無効です: 2024-05-01T06:00:00+"},
                      ErrorCase{"[ra]episode:0_2024-05-01T06:15:00+09:00", "EDateTimeException",
                                "日付文字列が無効です: [ra]episode:0_2024-05-01T"},
                      ErrorCase{"", "EDateTimeException", "日付文字列が無効です: "},
                      ErrorCase{"x;0001-01-01T00:00:00Z_9999-01-01T00:00:00Z", "ERangeError",
                                "Episode duration out of range: x;0001-01-01T00:00:00Z_9999-01-01T00:00:00Z"},
                      ErrorCase{"x;1970-01-01T00:00:00Z_2038-01-19T03:14:08Z", "ERangeError",
                                "Episode duration out of range: x;1970-01-01T00:00:00Z_2038-01-19T03:14:08Z"}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

}  // namespace
}  // namespace soramado

namespace soramado {
namespace {

// The day is the start's own date as written in its own offset: the second case ends on the 15th
// but yields the 14th. Ids with no readable times, the empty one included, give an empty string
// rather than throwing.
TEST(AirDay, TheStartTimesOwnDate) {
    struct Case {
        const char* id;
        const char* day;
    };
    const Case cases[] = {
        {"[radio]vod;T;r1;2026-12-14T06:00:00+09:00_2026-12-14T06:15:00+09:00", "2026-12-14"},
        // Late in the evening in Japan is already the next day in UTC: the broadcaster's day counts.
        {"x;2026-12-14T23:30:00+09:00_2026-12-15T00:30:00+09:00", "2026-12-14"},
        {"2026-12-14T06:00:00+09:00_2026-12-14T06:15:00+09:00", "2026-12-14"},
        {"no times here", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(airDayOf(QString::fromUtf8(c.id)), QString::fromUtf8(c.day)) << c.id;
}

}  // namespace
}  // namespace soramado
