#pragma once

#include <QWidget>

namespace soramado {

// The one-pixel frame of a list, drawn over the list's own children. At scale factors such
// as 1.25 and 1.5 the style's frame falls between device pixels or under the list's
// viewport and vanishes; this one is filled last, a whole logical pixel wide, so every scale
// shows it. It takes no input and the list keeps its look at scale 1.
class ListFrame : public QWidget {
public:
    explicit ListFrame(QWidget* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace soramado
