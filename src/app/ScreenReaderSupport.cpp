#include "app/ScreenReaderSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

namespace soramado {

namespace {

class EnterKeyFilter : public QObject {
public:
    EnterKeyFilter(QWidget* widget, std::function<void()> action) : QObject(widget), action_(std::move(action)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};

// The label's name without its value, as the window was built with it.
const char* const kPurposeProperty = "soramadoSpokenPurpose";

}  // namespace

void onEnterKey(QWidget* widget, std::function<void()> action) { new EnterKeyFilter(widget, std::move(action)); }

PointerClickWatch::PointerClickWatch(QAbstractButton* button) : QObject(button) { button->installEventFilter(this); }

bool PointerClickWatch::eventFilter(QObject*, QEvent* event) {
    // The button clicks while this release is delivered, right after the filter; the mark is
    // gone by the next turn of the event loop, whether or not the release clicked.
    if (event->type() == QEvent::MouseButtonRelease) {
        pointer_ = true;
        QTimer::singleShot(0, this, [this] { pointer_ = false; });
    }
    return false;
}

int chooseCurrentRow(QListWidget* list) {
    const int row = list->currentRow();
    if (row < 0) return -1;
    if (!list->item(row)->isSelected()) list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    return row;
}

bool refillsWithRows(QListWidget* list, const std::function<void()>& action) {
    bool reset = false;
    const auto connection =
        QObject::connect(list->model(), &QAbstractItemModel::modelReset, list, [&reset] { reset = true; });
    action();
    QObject::disconnect(connection);
    return reset && list->count() > 0;
}

void focusFirstRow(QListWidget* list) {
    if (list->count() == 0) return;
    list->setFocus(Qt::OtherFocusReason);
    // The row becomes current while the list has the focus: only then does the list tell
    // assistive tools that the focus is on that row.
    list->selectionModel()->clearCurrentIndex();
    list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

QString spokenCaption(const QString& purpose, const QString& value) {
    if (value.isEmpty()) return purpose;
    return purpose + QStringLiteral(": ") + value;
}

void speakWithValue(QLabel* label) {
    QVariant purpose = label->property(kPurposeProperty);
    if (!purpose.isValid()) {
        purpose = label->accessibleName();
        label->setProperty(kPurposeProperty, purpose);
    }
    label->setAccessibleName(spokenCaption(purpose.toString(), label->text()));
}

void labelComboBox(QComboBox* box) {
    const QString name = box->accessibleName();
    auto* label = new QLabel(name, box->parentWidget());
    label->setObjectName(box->objectName() + QStringLiteral("Label"));
    label->setBuddy(box);
    label->hide();
    if (QLineEdit* edit = box->lineEdit()) edit->setAccessibleName(name);
}

}  // namespace soramado
