// The first run through the window, against the demo catalogue program: the demo keywords
// fill the box, "Search" lists series, a double-click lists episodes, and Record leaves an
// .m4a in the working directory.
#include "playback/RecordingFileName.h"

#include "AudioProbe.h"
#include "DemoProcess.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QThread>

namespace soramado::testing {
namespace {

class FirstRunWindow : public WindowFixture {
protected:
    void SetUp() override {
        demo_ = std::make_unique<DemoProcess>(demoData_.path());
        ASSERT_TRUE(demo_->ready()) << demo_->errors().toStdString();
        apiBaseUrl = demo_->apiBaseUrl().toStdString();
        caFile = demo_->caFile().toStdString();

        // As the launcher leaves the working directory: the demo keywords, and ffmpeg found.
        QFile keys(QStringLiteral(SORAMADO_DEMO_KEYS_PATH));
        ASSERT_TRUE(keys.open(QIODevice::ReadOnly));
        writeWorkFile(QStringLiteral("keys.txt"), keys.readAll());
        writeWorkFile(QStringLiteral("ffmpegdir.txt"), "/usr/bin\n");
        // Recordings land in the process's working directory.
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
    }
    void TearDown() override {
        window.reset();
        QDir::setCurrent(previousDir_);
        demo_.reset();
    }

    QTemporaryDir demoData_;
    std::unique_ptr<DemoProcess> demo_;
    QString previousDir_;
};

TEST_F(FirstRunWindow, SearchListAndRecordAnEpisode) {
    TForm1& form = makeWindow();
    EXPECT_EQ(control<QComboBox>("ComboBox1")->currentText(), QStringLiteral("ジャズ|Jazz"));

    form.FilterClick();
    auto* series = control<QListWidget>("ListBox2");
    ASSERT_EQ(series->count(), 3);
    EXPECT_EQ(control<QLabel>("Label8")->text(), "3");
    for (int i = 0; i < series->count(); ++i)
        EXPECT_TRUE(series->item(i)->text().contains(QRegularExpression(QStringLiteral("ジャズ|Jazz"))));

    series->setCurrentRow(0);
    form.ListBox2DblClick();
    auto* episodes = control<QListWidget>("ListBox1");
    ASSERT_GE(episodes->count(), 3);
    EXPECT_TRUE(episodes->item(0)->text().endsWith(QStringLiteral("放送")));
    const int duration = control<QLabel>("Label2")->text().toInt();
    EXPECT_GT(duration, 0);

    auto* record = control<QRadioButton>("RadioButton3");
    ASSERT_TRUE(record->isEnabled()) << "ffmpeg was not found";
    record->setChecked(true);
    episodes->setCurrentRow(0);
    form.ListBox1DblClick();
    auto* status = control<QLabel>("Label9");
    EXPECT_EQ(status->text(), "Start");
    const QDeadlineTimer deadline(60000);
    while (!status->text().isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(20);
    }
    ASSERT_TRUE(status->text().isEmpty()) << "the recording did not end";

    const QString title = state.EpisodeTitles[0];
    EXPECT_EQ(QDir(work.path()).entryList({QStringLiteral("*.m4a")}), QStringList{recordingFileName(title)});
    const AudioProbe found = probeAudio(QDir(work.path()).filePath(recordingFileName(title)));
    EXPECT_EQ(found.codec, "aac");
    EXPECT_NEAR(found.seconds, duration, 1.0);
    EXPECT_EQ(found.title, title);
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join('\n').toStdString();
}

}  // namespace
}  // namespace soramado::testing
