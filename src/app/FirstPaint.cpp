#include "app/FirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace soramado {

namespace {

class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> work) : QObject(window), work_(std::move(work)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        watched->removeEventFilter(this);
        // The window is flushed to the screen once all of it has been painted, before the event
        // loop turns again.
        QTimer::singleShot(0, watched, std::move(work_));
        deleteLater();
        return false;
    }

private:
    std::function<void()> work_;
};

}  // namespace

void afterFirstPaint(QWidget* window, std::function<void()> work) { new FirstPaintWatch(window, std::move(work)); }

}  // namespace soramado
