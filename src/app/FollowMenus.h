#pragma once

#include "app/Following.h"

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QListWidget;
class QMenu;
class QMessageBox;
class QWidget;

namespace soramado {

class MessageSink;

// The context menus of the series list and the keyword box (a right-click, the Menu key or
// Shift+F10): "Follow this series", "Follow this keyword", "Stop following", and the
// Recordings window. They change the subscriptions file that the unattended runs read; what
// fails (a file that cannot be read or written, a keyword that does not compile) goes to the
// window's error report. Nothing is added to the window's face.
class FollowMenus : public QObject {
public:
    FollowMenus(QListWidget* seriesList, QComboBox* keywordBox, Following following, MessageSink& messages,
                std::function<void()> openRecordings);

    // The shortcut that opens the Recordings window, shown in the menus.
    static QKeySequence recordingsShortcut();

    // The menus as they stand now: for the series list's row `row` (-1: no row), and for the
    // keyword box. Shown with popup(); each deletes itself once closed.
    QMenu* seriesMenu(int row);
    QMenu* keywordMenu();

private:
    // The three follow actions and the Recordings entry, for a series title (empty: none)
    // and a keyword; `aboutSeries` says which one "Stop following" is about.
    void addFollowActions(QMenu* menu, const QString& title, const QString& keyword, bool aboutSeries);
    void stopFollowingSeries(const QString& title, const QStringList& through);
    void run(const std::function<void()>& action);

    QListWidget* seriesList_;
    QComboBox* keywordBox_;
    Following following_;
    MessageSink& messages_;
    std::function<void()> openRecordings_;
    // The keyword that filled the series list: "Follow this keyword" there follows it, even
    // when the box has been edited since.
    QString listedKeyword_;
};

// Asked before "Stop following" on a series removes keywords that may follow other series too.
// No, the default, keeps them.
std::unique_ptr<QMessageBox> stopFollowingQuestion(QWidget* parent, const QString& title, const QStringList& keywords);

}  // namespace soramado
