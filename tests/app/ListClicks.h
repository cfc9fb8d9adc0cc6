#pragma once

#include <QListWidget>
#include <QTest>
#include <QWindow>

namespace soramado::test {

// A real double-click on a list row: press, release, press, double-click, release through the
// window, as a user's mouse gives them. (A bare double-click event sent to the widget is
// ignored by item views.)
inline void doubleClickRow(QListWidget* list, int row) {
    QWidget* top = list->window();
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    const QPoint centre = list->viewport()->mapTo(top, list->visualItemRect(item).center());
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    QCoreApplication::processEvents();
}

// A double-click where no row is.
inline void doubleClickBelowRows(QListWidget* list) {
    QWidget* top = list->window();
    const QPoint below = list->viewport()->mapTo(top, QPoint(10, list->viewport()->height() - 3));
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, below);
    QCoreApplication::processEvents();
}

// A right-click on a list row through the window, which turns it into a context menu request
// as the platform does.
inline void rightClickRow(QListWidget* list, int row) {
    QWidget* top = list->window();
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    const QPoint centre = list->viewport()->mapTo(top, list->visualItemRect(item).center());
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier, centre);
    QCoreApplication::processEvents();
}

}  // namespace soramado::test
