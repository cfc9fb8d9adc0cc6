/*
 * Builds the context menus of the series list and of the keyword box, each with actions to follow,
 * stop following and open the recordings. Both menus come from addFollowActions, which reads the
 * following file once each time a menu opens. That read decides which actions are enabled.
 * listedKeyword_ holds the keyword the list was filled for, so the series menu uses it rather than
 * whatever is typed now. Each action runs through runHandler with the given message sink, and each
 * menu deletes itself when closed.
 */
#include "app/FollowMenus.h"

#include "app/ContextMenuKeys.h"
#include "app/HandlerGuard.h"
#include "common/AppError.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>

namespace soramado {

namespace {

// Where a keyboard-opened menu goes: under the current row, else the list's top.
QPoint belowCurrentRow(QListWidget* list) {
    // With no current row the rect stays invalid, and the menu opens at the viewport's top-left
    // corner.
    QListWidgetItem* current = list->currentItem();
    const QRect row = current != nullptr ? list->visualItemRect(current) : QRect();
    return list->viewport()->mapToGlobal(row.isValid() ? row.bottomLeft() : QPoint(0, 0));
}

QPoint belowText(QComboBox* box) {
    QLineEdit* edit = box->lineEdit();
    // Opens at the text cursor's x position, just under the edit field's bottom edge.
    return edit->mapToGlobal(QPoint(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), edit->height()));
}

QAction* addAction(QMenu* menu, const QString& text, const QString& description, bool enabled) {
    QAction* action = menu->addAction(text);
    // What a screen reader says after the name, and a tool tip for the mouse.
    action->setStatusTip(description);
    action->setToolTip(description);
    action->setWhatsThis(description);
    action->setEnabled(enabled);
    return action;
}

QString quoted(const QString& text) { return u'\u201C' + text + u'\u201D'; }

}  // namespace

// Parented to the list, so these menus and their connections go when the list does.
FollowMenus::FollowMenus(QListWidget* seriesList, QComboBox* keywordBox, Following following, MessageSink& messages,
                         std::function<void()> openRecordings)
    : QObject(seriesList), seriesList_(seriesList), keywordBox_(keywordBox), following_(std::move(following)),
      messages_(messages), openRecordings_(std::move(openRecordings)) {
    // A search empties the list before it fills it, with the keyword it searches for in the box.
    connect(seriesList_->model(), &QAbstractItemModel::modelReset, this,
            [this] { listedKeyword_ = keywordBox_->currentText(); });
    // The menu is about the row under the click or the key spot. Where no row is there, it uses
    // the current row, which is -1 on an empty list.
    new ContextMenuKeys(
        seriesList_, [this] { return belowCurrentRow(seriesList_); },
        [this](QPoint at) {
            const QPoint local = seriesList_->viewport()->mapFromGlobal(at);
            QListWidgetItem* item = seriesList_->itemAt(local);
            seriesMenu(item != nullptr ? seriesList_->row(item) : seriesList_->currentRow())->popup(at);
        });
    // The box must be editable, since its line edit is used here, in belowText and in keywordMenu.
    // Both are watched, because the focus sits in the line edit.
    for (QWidget* target : {static_cast<QWidget*>(keywordBox_), static_cast<QWidget*>(keywordBox_->lineEdit())})
        new ContextMenuKeys(
            target, [this] { return belowText(keywordBox_); }, [this](QPoint at) { keywordMenu()->popup(at); });
}

QKeySequence FollowMenus::recordingsShortcut() { return QKeySequence(Qt::CTRL | Qt::Key_R); }

QMenu* FollowMenus::seriesMenu(int row) {
    auto* menu = new QMenu(seriesList_);
    menu->setObjectName(QStringLiteral("SeriesMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A negative row or a missing item gives an empty title, which disables the series actions and
    // shows the hint text instead.
    QListWidgetItem* item = row >= 0 ? seriesList_->item(row) : nullptr;
    addFollowActions(menu, item != nullptr ? item->text() : QString(), listedKeyword_, true);
    return menu;
}

QMenu* FollowMenus::keywordMenu() {
    // The edit field's own actions (undo, cut, copy, paste...) stay, after ours.
    QMenu* menu = keywordBox_->lineEdit()->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("KeywordMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // When the standard menu is empty this is null, and insertActions then appends.
    QAction* standardFirst = menu->actions().value(0);
    // A throwaway menu only to build the actions in. Each action is moved to the real menu before
    // this one is destroyed at return, since it would otherwise delete them.
    QMenu ours;
    // A series counts only when the current row is also selected. The row check keeps currentItem
    // from being null.
    QListWidgetItem* chosen = seriesList_->currentRow() >= 0 && seriesList_->currentItem()->isSelected()
                                  ? seriesList_->currentItem()
                                  : nullptr;
    // Unlike the series menu, the keyword menu uses the text in the box now.
    addFollowActions(&ours, chosen != nullptr ? chosen->text() : QString(), keywordBox_->currentText(), false);
    ours.addSeparator();
    const QList<QAction*> actions = ours.actions();
    for (QAction* action : actions) action->setParent(menu);
    menu->insertActions(standardFirst, actions);
    return menu;
}

void FollowMenus::addFollowActions(QMenu* menu, const QString& title, const QString& keyword, bool aboutSeries) {
    // What the file says now; one that cannot be read leaves every action on, and the action
    // taken reports why it failed.
    Following::SeriesFollowing series;
    bool keywordFollowed = false;
    bool known = true;
    // A failed read leaves known false, and each action whose text is non-empty is then enabled.
    try {
        if (!title.isEmpty()) series = following_.series(title);
        if (!keyword.isEmpty()) keywordFollowed = following_.keywordFollowed(keyword);
    } catch (const AppError&) {
        known = false;
    }

    // This is on when a title is chosen and the series is not followed on its own. A series
    // followed only through a keyword can still be followed by itself.
    QAction* followSeries = addAction(
        menu, QStringLiteral("Follow this series"),
        title.isEmpty() ? QStringLiteral("Choose a series in the list first")
                        : QStringLiteral("Record every new episode of %1 in the background").arg(quoted(title)),
        !title.isEmpty() && (!known || !series.own));
    connect(followSeries, &QAction::triggered, this,
            [this, title] { run([this, title] { following_.followSeries(title); }); });

    QAction* followKeyword = addAction(
        menu, QStringLiteral("Follow this keyword"),
        keyword.isEmpty() ? QStringLiteral("Type a keyword first")
                          : QStringLiteral("Record every new episode of each series %1 finds").arg(quoted(keyword)),
        !keyword.isEmpty() && (!known || !keywordFollowed));
    connect(followKeyword, &QAction::triggered, this,
            [this, keyword] { run([this, keyword] { following_.followKeyword(keyword); }); });

    // Stop is about the series in the list menu and about the typed keyword in the keyword menu.
    const QString about = aboutSeries ? title : keyword;
    const bool followed = aboutSeries ? series.followed() : keywordFollowed;
    QAction* stop =
        addAction(menu, QStringLiteral("Stop following"),
                  about.isEmpty() ? QString() : QStringLiteral("Record no more new episodes of %1").arg(quoted(about)),
                  !about.isEmpty() && (!known || followed));
    // through holds the keywords the series is also followed by. It is copied now, while the file
    // read above is current.
    connect(stop, &QAction::triggered, this, [this, aboutSeries, title, keyword, through = series.through] {
        // Copies: the question below runs an event loop, in which the closed menu, its actions
        // and this connection may go.
        // NOLINTBEGIN(performance-unnecessary-copy-initialization)
        const QString seriesTitle = title;
        const QString typed = keyword;
        const QStringList also = through;
        // NOLINTEND(performance-unnecessary-copy-initialization)
        if (aboutSeries) stopFollowingSeries(seriesTitle, also);
        else run([this, typed] { following_.stopFollowingKeyword(typed); });
    });

    menu->addSeparator();
    QAction* recordings = addAction(menu, QStringLiteral("Recordings\u2026"),
                                    QStringLiteral("What was recorded, what is due, failed or missed"), true);
    recordings->setShortcut(recordingsShortcut());
    connect(recordings, &QAction::triggered, this, [this] { openRecordings_(); });
}

// The series is unfollowed before the question is asked. If that step throws, no question is
// asked. The keywords are dropped only on Yes.
void FollowMenus::stopFollowingSeries(const QString& title, const QStringList& through) {
    run([&] {
        following_.stopFollowingSeries(title);
        if (through.isEmpty()) return;
        const auto question = stopFollowingQuestion(seriesList_->window(), title, through);
        if (question->exec() != QMessageBox::Yes) return;
        for (const QString& keyword : through) following_.stopFollowingKeyword(keyword);
    });
}

void FollowMenus::run(const std::function<void()>& action) { runHandler(messages_, action); }

// Plain text keeps titles and keywords from being read as markup. No is both the default and the
// escape button, so Enter or Escape leaves the keywords followed.
std::unique_ptr<QMessageBox> stopFollowingQuestion(QWidget* parent, const QString& title, const QStringList& keywords) {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Question, QApplication::applicationDisplayName(),
        QStringLiteral("%1 is also followed through %2, which may follow other series too:\n\n%3\n\nStop following "
                       "%4 as well?")
            .arg(quoted(title),
                 keywords.size() == 1 ? QStringLiteral("this keyword") : QStringLiteral("these keywords"),
                 keywords.join(u'\n'), keywords.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")),
        QMessageBox::Yes | QMessageBox::No, parent);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

}  // namespace soramado
