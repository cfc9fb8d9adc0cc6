#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QWidget;

namespace soramado {

// Where a context menu is asked for on a widget: a right-click (at the pointer), or the Menu
// key or Shift+F10 while the widget has the focus (at the spot the keyboard is on, such as the
// current row). `open` gets the place in global coordinates; the request goes no further.
// A scroll area's viewport is watched too, since its clicks land there.
class ContextMenuKeys : public QObject {
public:
    ContextMenuKeys(QWidget* widget, std::function<QPoint()> keyboardSpot, std::function<void(QPoint)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget_;
    std::function<QPoint()> keyboardSpot_;
    std::function<void(QPoint)> open_;
};

}  // namespace soramado
