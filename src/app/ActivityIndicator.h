#pragma once

#include <QTimer>
#include <QWidget>

// A ring of moving dots that shows a recording is under way. While it does not animate it
// draws nothing at all, even when visible.
class ActivityIndicator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool animate READ animate WRITE setAnimate)

public:
    static constexpr int kFrameMs = 50;
    static constexpr int kDotCount = 8;

    explicit ActivityIndicator(QWidget* parent = nullptr);

    bool animate() const { return timer_.isActive(); }
    void setAnimate(bool on);
    int frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    int frame_ = 0;
};
