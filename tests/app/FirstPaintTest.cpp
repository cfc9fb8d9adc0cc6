// Work put off until the window is on the screen runs once, after the window's first paint.
#include "app/FirstPaint.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

using namespace soramado;

namespace {

// Counts the paint events the window receives, so the test can see how many paints had happened at
// the moment the deferred work ran.
class CountingWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(FirstPaintTest, RunsOnceAfterTheFirstPaint) {
    CountingWindow window;
    window.resize(200, 100);
    std::vector<int> paintsSeenByTheWork;
    // The work records the paint count at the time it runs. It is registered before the window is
    // shown, so nothing can have painted yet.
    afterFirstPaint(&window, [&] { paintsSeenByTheWork.push_back(window.paints); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(paintsSeenByTheWork.empty()) << "a window not shown is never painted";

    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paintsSeenByTheWork.empty(); }, 5000));
    // A recorded value of exactly {1} means the work ran once, with the first paint already done
    // and no second paint before it.
    EXPECT_EQ(paintsSeenByTheWork, std::vector<int>{1});
    window.repaint();
    QTest::qWait(50);
    EXPECT_GE(window.paints, 2);
    EXPECT_EQ(paintsSeenByTheWork, std::vector<int>{1}) << "once only";
}

TEST(FirstPaintTest, AWindowGoneFirstTakesTheWorkWithIt) {
    int runs = 0;
    {
        QWidget window;
        // The window is destroyed at the end of this scope without ever being shown or painted.
        // The wait below gives any queued events time to run, and the work must still never run.
        afterFirstPaint(&window, [&] { ++runs; });
    }
    QTest::qWait(20);
    EXPECT_EQ(runs, 0);
}

}  // namespace
