#include "app/ActivityIndicator.h"

#include <QPainter>
#include <cmath>
#include <numbers>

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kDotCount;
        update();
    });
}

void ActivityIndicator::setAnimate(bool on) {
    if (on == animate()) return;
    if (on) timer_.start(); else timer_.stop();
    update();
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
