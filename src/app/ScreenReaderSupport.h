#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QListWidget;
class QWidget;

// What the window adds for keyboard and screen-reader users, without changing its look or
// what the mouse does.
namespace soramado {

// Enter or Return on the widget runs the action; the key goes no further.
void onEnterKey(QWidget* widget, std::function<void()> action);

// Tells a button's clicks by the mouse from those by the keyboard or an assistive tool.
class PointerClickWatch : public QObject {
public:
    explicit PointerClickWatch(QAbstractButton* button);
    // True while the click that a mouse release caused is being handled.
    bool clickedByPointer() const { return pointer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pointer_ = false;
};

// Makes the list's current row its chosen one, as a click on the row would (keyboard focus
// makes a row current without selecting it). The row, or -1 when there is none.
int chooseCurrentRow(QListWidget* list);

// Runs the action; true when it emptied the list and filled it again with rows.
bool refillsWithRows(QListWidget* list, const std::function<void()>& action);

// Moves the keyboard focus to a list's first row, chosen, so that a screen reader says it.
void focusFirstRow(QListWidget* list);

// The name under which a screen reader says a label that shows a value: what the label is
// for, then the value it shows.
QString spokenCaption(const QString& purpose, const QString& value);

// Renames the label after its new text: the purpose is the accessible name it was built with.
void speakWithValue(QLabel* label);

// Qt names an editable combo box on Linux by its text and leaves the real name to a label
// relation; this gives the box a label that is never shown, with the box's own accessible
// name, and its edit field the same name.
void labelComboBox(QComboBox* box);

}  // namespace soramado
