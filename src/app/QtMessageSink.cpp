#include "app/QtMessageSink.h"

#include <QApplication>
#include <QMessageBox>

namespace soramado {

void QtMessageSink::showMessage(const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(), text);
}

void QtMessageSink::showError(const QString& text) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), text);
}

}  // namespace soramado
