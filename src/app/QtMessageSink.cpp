#include "app/QtMessageSink.h"

#include "app/Unit1.h"

#include <QApplication>
#include <QMessageBox>

namespace soramado {

namespace {

// Feed text reaches these boxes (titles, server answers): it is shown as it stands, never as
// markup that could load an image or open a link.
void showBox(QMessageBox::Icon icon, const QString& text) {
    // Over the window the user works in: the main window, or one of its own windows (the
    // Recordings window) when that is the active one.
    QWidget* active = QApplication::activeWindow();
    const bool ownWindowActive = active != nullptr && Form1 != nullptr && active->parentWidget() == Form1;
    QWidget* owner = ownWindowActive ? active : Form1 != nullptr && Form1->isVisible() ? Form1 : active;
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    // A box that comes while the user works elsewhere (a recording that failed) marks the
    // window as wanting attention instead of taking the focus.
    if (owner != nullptr) QApplication::alert(owner);
    box.exec();
}

}  // namespace

void QtMessageSink::showMessage(const QString& text) { showBox(QMessageBox::Information, text); }

void QtMessageSink::showError(const QString& text) { showBox(QMessageBox::Critical, text); }

}  // namespace soramado
