/*
 * Tests countdownTick. From the caption holding the remaining seconds and the bar's maximum, it
 * computes the next caption, the hours, minutes and seconds figures, the bar position, and whether
 * the timer stops. A caption that is not an integer must raise a conversion error whose message
 * quotes that caption.
 */
#include "common/AppError.h"
#include "playback/Countdown.h"

#include <gtest/gtest.h>

namespace soramado {
namespace {

// Fields after max are the expected outputs of one tick.
struct TickCase {
    QString caption;  // Label2 before the tick
    int max;
    QString label2, hours, minutes, seconds;
    int position;
    bool stop;
};

// Names the case in test listings by the caption it ticks from.
void PrintTo(const TickCase& c, std::ostream* os) { *os << "from " << c.caption.toStdString(); }

class CountdownTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(CountdownTicks, ShowTheRealClockFigures) {
    const TickCase& c = GetParam();
    const CountdownTick tick = countdownTick(c.caption, c.max);
    EXPECT_EQ(tick.label2, c.label2);
    EXPECT_EQ(tick.hours, c.hours);
    EXPECT_EQ(tick.minutes, c.minutes);
    EXPECT_EQ(tick.seconds, c.seconds);
    EXPECT_EQ(tick.position, c.position);
    EXPECT_EQ(tick.stopTimer, c.stop);
}

// The value drops by one and is split into figures: "3726" gives 3725, that is 1 h 2 min 5 s.
// Hours are blank at zero, and minutes are blank when hours and minutes are both zero. The
// position is max minus the new value (7400 - 7300 = 100). At "0" the value becomes -1 and the
// position stays at 100, not 101. Hours have no cap: 2147483646 s gives 596523 h 14 min 6 s.
INSTANTIATE_TEST_SUITE_P(Ticks, CountdownTicks,
                         ::testing::Values(
                             //        caption  max    Label2   Label6  Label4 Label5 position stop
                             TickCase{"1800", 1800, "1799", "", "29", "59", 1, false},
                             TickCase{"3726", 3726, "3725", "1", "2", "5", 1, false},
                             TickCase{"7301", 7400, "7300", "2", "1", "40", 100, false},
                             TickCase{"3661", 3661, "3660", "1", "1", "0", 1, false},
                             TickCase{"3660", 3661, "3659", "1", "0", "59", 2, false},
                             TickCase{"3601", 3661, "3600", "1", "0", "0", 61, false},
                             TickCase{"3600", 3661, "3599", "", "59", "59", 62, false},
                             TickCase{"61", 100, "60", "", "1", "0", 40, false},
                             TickCase{"60", 100, "59", "", "", "59", 41, false},
                             TickCase{"1", 100, "0", "", "", "0", 100, false},
                             // The last tick: the bar is full, the timer stops.
                             TickCase{"0", 100, "-1", "", "", "-1", 100, true},
                             // Beyond nine hours, and beyond what 16 bits hold.
                             TickCase{"32769", 40000, "32768", "9", "6", "8", 7232, false},
                             TickCase{"40000", 40000, "39999", "11", "6", "39", 1, false},
                             TickCase{"86401", 86401, "86400", "24", "0", "0", 1, false},
                             TickCase{"2147483647", 2147483647, "2147483646", "596523", "14", "6", 1, false}));

TEST(Countdown, ANonIntegerCaptionIsAConversionError) {
    for (const QString& caption :
         {QStringLiteral(""), QStringLiteral("12a"), QStringLiteral("1.5"), QStringLiteral("99999999999")}) {
        try {
            countdownTick(caption, 100);
            ADD_FAILURE() << "no error for '" << caption.toStdString() << "'";
        } catch (const AppError& error) {
            EXPECT_EQ(error.kindName(), "EConvertError");
            EXPECT_EQ(error.message(), "'" + caption + "' は整数ではありません");
        }
    }
}

}  // namespace
}  // namespace soramado
