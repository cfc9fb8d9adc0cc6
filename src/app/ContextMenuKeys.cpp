/*
 * Turns right-clicks, the Menu key and Shift+F10 on one widget into a single open callback with a
 * global position. The filter is parented to the widget, so it goes when the widget does.
 */
#include "app/ContextMenuKeys.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace soramado {

ContextMenuKeys::ContextMenuKeys(QWidget* widget, std::function<QPoint()> keyboardSpot,
                                 std::function<void(QPoint)> open)
    : QObject(widget), widget_(widget), keyboardSpot_(std::move(keyboardSpot)), open_(std::move(open)) {
    widget->installEventFilter(this);
    // Mouse presses on a scroll area are delivered to its viewport rather than the area, so both
    // are filtered.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) area->viewport()->installEventFilter(this);
}

bool ContextMenuKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        auto* request = static_cast<QContextMenuEvent*>(event);
        // A mouse request opens at the pointer. Any other reason, such as the keyboard, opens at
        // the spot the caller supplies.
        open_(request->reason() == QContextMenuEvent::Mouse ? request->globalPos() : keyboardSpot_());
        // Consuming the event keeps the widget from showing its own context menu as well.
        return true;
    }
    // Key presses count only on the widget itself; the viewport is watched for context-menu events
    // alone.
    if (event->type() != QEvent::KeyPress || watched != widget_) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool menuKey = key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier;
    const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) return false;
    open_(keyboardSpot_());
    return true;
}

}  // namespace soramado
