// The two lists as a reader meets them: every row of the demo catalogue readable to its end,
// one font for the Latin letters, digits and spaces of every row, and a frame at every scale.
#include "CatalogueServer.h"
#include "ListClicks.h"
#include "WindowFixture.h"
#include "democatalogue/DemoCatalogue.h"

#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <chrono>

using namespace soramado;
using namespace soramado::test;

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Rows a list cannot show to their end: wider, as Qt lays a row out on its own, than the
// list's content (the viewport and what the scroll bar reaches).
QStringList rowsCutShort(QListWidget* list) {
    QStyledItemDelegate plain;
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.font = list->font();
    const int reach = list->viewport()->width() + list->horizontalScrollBar()->maximum();
    QStringList cut;
    for (int row = 0; row < list->count(); ++row) {
        const int needed = plain.sizeHint(option, list->model()->index(row, 0)).width();
        if (needed > reach)
            cut.append(QStringLiteral("%1 (%2 > %3)").arg(list->item(row)->text()).arg(needed).arg(reach));
    }
    return cut;
}

// The x just after the last drawn pixel of row 0, with the list scrolled to its start.
int inkEnd(QListWidget* list, const QString& text) {
    list->clear();
    list->addItem(text);
    QCoreApplication::processEvents();
    const QImage picture = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb paper = picture.pixel(picture.width() - 1, 2);
    for (int x = picture.width() - 1; x >= 0; --x)
        for (int y = 0; y < 19 && y < picture.height(); ++y)
            if (picture.pixel(x, y) != paper) return x + 1;
    return 0;
}

// The rows of `list` drawn at a scale factor, as a screen at that scale shows them.
QImage drawnAt(QWidget* window, double scale) {
    QImage picture((QSizeF(window->size()) * scale).toSize(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::magenta);
    window->render(&picture);
    return picture;
}

}  // namespace

class ListRows : public WindowFixture {};

TEST_F(ListRows, EveryRowOfTheDemoCatalogueCanBeReadToItsEnd) {
    // Tuesday 15 December 2026, 12:34:56 in Japan.
    const demo::DemoCatalogue demo(sys_days{2026y / 12 / 15} + 3h + 34min + 56s, "http://127.0.0.1:9");
    CatalogueServer api;
    api.setBody(CatalogueServer::kNewArrivalsPath, demo.newArrivalsJson());
    for (const auto& series : demo.series())
        api.setBody(CatalogueServer::seriesTarget(series.siteId, series.cornerSiteId),
                    *demo.seriesJson(series.siteId, series.cornerSiteId));
    apiBaseUrl = api.baseUrl();
    caFile = api.caFile();
    makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    search(".");
    auto* seriesList = control<QListWidget>("ListBox2");
    ASSERT_EQ(seriesList->count(), 36);
    EXPECT_EQ(rowsCutShort(seriesList), QStringList{});
    int episodes = 0;
    for (int row = 0; row < seriesList->count(); ++row) {
        doubleClickRow(seriesList, row);
        auto* episodeList = control<QListWidget>("ListBox1");
        episodes += episodeList->count();
        EXPECT_EQ(rowsCutShort(episodeList), QStringList{}) << seriesList->item(row)->text().toStdString();
    }
    EXPECT_EQ(episodes, 147);
    EXPECT_TRUE(messages.messages.isEmpty() && messages.errors.isEmpty());
}

// After kana, digits and spaces would take the CJK font (narrower), after Latin letters the
// Latin one: the same air date would have two widths in one list.
TEST_F(ListRows, AnAirDateHasOneWidthWhateverTheTitleBeforeIt) {
    makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const char* name : {"ListBox1", "ListBox2"}) {
        SCOPED_TRACE(name);
        auto* list = control<QListWidget>(name);
        // What " 12" adds before "月14日": the run whose font the title before it decides.
        const int afterKana = inkEnd(list, "ジャズ 12月14日") - inkEnd(list, "ジャズ月14日");
        const int afterLatin = inkEnd(list, "Jazz 12月14日") - inkEnd(list, "Jazz月14日");
        EXPECT_GT(afterLatin, 20);
        EXPECT_EQ(afterKana, afterLatin);
    }
}

// Where the two lists meet (the series list's bottom edge, the episode list's top edge) the
// frame line is drawn at every scale, in the colour it has at scale 1.
TEST_F(ListRows, FrameLinesAtEveryScale) {
    makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect series = control<QListWidget>("ListBox2")->geometry();
    const QRect episodes = control<QListWidget>("ListBox1")->geometry();
    const QRgb line = drawnAt(window.get(), 1.0).pixel(series.center().x(), series.bottom());
    EXPECT_EQ(QColor(line).name(), "#b9b9b9");
    for (const double scale : {1.25, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage picture = drawnAt(window.get(), scale);
        // The device rows that a logical edge row covers; one of them must be the line.
        auto edgeDrawn = [&](int x, int logicalRow) {
            for (int y = int(logicalRow * scale); y < int((logicalRow + 1) * scale + 0.5); ++y)
                if (picture.pixel(int(x * scale), y) == line) return true;
            return false;
        };
        for (const int x : {series.left() + 10, series.center().x(), series.right() - 10}) {
            EXPECT_TRUE(edgeDrawn(x, series.bottom())) << "series list, bottom edge, x " << x;
            EXPECT_TRUE(edgeDrawn(x, episodes.top())) << "episode list, top edge, x " << x;
        }
    }
}
