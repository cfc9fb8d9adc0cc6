/*
 * Draws a one-pixel border over a list with a child widget that covers the whole list, follows the
 * list's resizes through an event filter and lets every mouse event pass through.
 */
#include "app/ListFrame.h"

#include <QEvent>
#include <QPainter>

namespace soramado {

ListFrame::ListFrame(QWidget* list) : QWidget(list) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(list->rect());
    list->installEventFilter(this);
    // Placed above the list's viewport and its other current children, so its lines are painted
    // over them.
    raise();
}

bool ListFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ListFrame::paintEvent(QPaintEvent*) {
    // The colour Fusion gives the frame of a panel: the window's face, darkened.
    const QColor line = palette().color(QPalette::Window).darker(140).lighter(108);
    QPainter painter(this);
    const int w = width(), h = height();
    painter.fillRect(0, 0, w, 1, line);
    painter.fillRect(0, h - 1, w, 1, line);
    painter.fillRect(0, 0, 1, h, line);
    painter.fillRect(w - 1, 0, 1, h, line);
}

}  // namespace soramado
