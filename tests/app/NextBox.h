#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace soramado::test {

// Answers the next modal box as `answer` says, and keeps what the box showed. A poll, since
// the box runs its own event loop inside the call that opened it.
class NextBox {
public:
    explicit NextBox(std::function<void(QMessageBox*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            poll_.stop();
            seen = true;
            text = box->text();
            format = box->textFormat();
            parent = box->parentWidget();
            defaultButton = box->standardButton(box->defaultButton());
            answer_(box);
        });
        poll_.start(20);
    }

    bool seen = false;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QWidget* parent = nullptr;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

private:
    std::function<void(QMessageBox*)> answer_;
    QTimer poll_;
};

}  // namespace soramado::test
