// Makes the README's pictures: the real window, driven through a search and an episode
// listing against whatever API SORAMADO_API_BASE_URL names (the demo catalogue), and, when a
// second file is named, the Recordings window over the library that XDG_DATA_HOME holds (a
// demo run of soramado-cli watch), each grabbed to a PNG. Run it under a display (xvfb-run) so fonts
// render as a user sees them.
// SORAMADO_SCREENSHOT_DARK_DESKTOP=1 first gives the application a dark palette, as a dark
// desktop theme would, to see that the window keeps its own colours.
#include "app/AppState.h"
#include "app/ApplicationIcon.h"
#include "app/RecordingsWindow.h"
#include "app/StderrMessageSink.h"
#include "app/Unit1.h"
#include "feed/SilentTrafficLog.h"
#include "startup/SystemEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QStyleFactory>
#include <QTableView>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s KEYWORD OUTPUT.png [SERIES_ROW [RECORDINGS.png]]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("soramado"));
    QApplication::setWindowIcon(soramado::applicationIcon());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (qgetenv("SORAMADO_SCREENSHOT_DARK_DESKTOP") == "1") {
        QPalette dark;
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            dark.setColor(group, QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
            dark.setColor(group, QPalette::Button, QColor(0x35, 0x35, 0x35));
            dark.setColor(group, QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
            for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                dark.setColor(group, role, group == QPalette::Disabled ? QColor(0x80, 0x80, 0x80) : QColor(Qt::white));
            dark.setColor(group, QPalette::Highlight, QColor(0x3D, 0xAE, 0xE9));
        }
        QApplication::setPalette(dark);
    }
    const QString keyword = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const int seriesRow = argc > 3 ? std::atoi(argv[3]) : 0;
    const QString recordingsOutput = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();

    soramado::StderrMessageSink messages;
    soramado::SilentTrafficLog log;
    soramado::FormEnvironment env(soramado::systemEnvironment());
    env.messages = &messages;
    env.trafficLog = &log;
    env.requestQuit = [] {};
    soramado::AppState state;
    soramado::TForm1 window(state, env);
    window.show();

    int status = 1;
    QTimer::singleShot(300, [&] {
        window.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentText(keyword);
        window.FilterClick();
        auto* series = window.findChild<QListWidget*>(QStringLiteral("ListBox2"));
        if (series->count() > seriesRow) {
            series->setCurrentRow(seriesRow);
            window.ListBox2DblClick();
            window.findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(0);
        }
        QTimer::singleShot(300, [&] {
            if (!window.grab().save(output)) return QApplication::quit();
            if (recordingsOutput.isEmpty()) {
                status = 0;
                return QApplication::quit();
            }
            window.showRecordings();
            soramado::RecordingsWindow* recordings = window.recordingsWindow();
            recordings->resize(900, 460);
            // The library is read on a thread of its own: the rows come a moment later.
            QTimer::singleShot(1500, [&, recordings] {
                if (auto* table = recordings->findChild<QTableView*>(QStringLiteral("RecordingsTable")))
                    table->selectRow(0);
                QTimer::singleShot(300, [&, recordings] {
                    status = recordings->grab().save(recordingsOutput) ? 0 : 1;
                    QApplication::quit();
                });
            });
        });
    });
    QApplication::exec();
    return status;
}
