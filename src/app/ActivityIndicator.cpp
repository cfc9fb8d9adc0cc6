#include "app/ActivityIndicator.h"

#include <QAccessibleWidget>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

// An indicator that draws nothing is not there for assistive tools either. Shown, it is a
// notification: screen readers say a notification that appears, and nothing else that does.
class AccessibleActivityIndicator : public QAccessibleWidget {
public:
    explicit AccessibleActivityIndicator(ActivityIndicator* indicator)
        : QAccessibleWidget(indicator, QAccessible::Notification) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (!static_cast<const ActivityIndicator*>(widget())->animate()) state.invisible = true;
        return state;
    }
};

QAccessibleInterface* accessibleIndicator(const QString& className, QObject* object) {
    if (className != QLatin1String(ActivityIndicator::staticMetaObject.className())) return nullptr;
    return new AccessibleActivityIndicator(static_cast<ActivityIndicator*>(object));
}

}  // namespace

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    static const bool factoryInstalled = (QAccessible::installFactory(accessibleIndicator), true);
    (void)factoryInstalled;
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kDotCount;
        update();
    });
}

void ActivityIndicator::setAnimate(bool on) {
    if (on == animate()) return;
    if (on) timer_.start();
    else timer_.stop();
    update();
    // Seen or not, its widget stays visible: assistive tools hear of it as shown or hidden.
    if (isVisible()) {
        QAccessibleEvent event(this, on ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&event);
    }
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    if (!animate()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    const double side = std::min(width(), height());
    const double ringRadius = side * 0.36;
    const double dotRadius = side * 0.08;
    // The dot at the current frame is darkest; the ones behind it fade like a tail.
    for (int i = 0; i < kDotCount; ++i) {
        const int age = (frame_ - i + kDotCount) % kDotCount;
        const double angle = 2 * std::numbers::pi * i / kDotCount - std::numbers::pi / 2;
        painter.setBrush(QColor(0, 0, 0, 255 - age * 28));
        painter.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * ringRadius, dotRadius, dotRadius);
    }
}
