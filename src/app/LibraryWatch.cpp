#include "app/LibraryWatch.h"

#include "app/LibraryReader.h"

namespace soramado {

LibraryWatch::LibraryWatch(QString libraryPath, std::chrono::milliseconds pollInterval,
                           std::chrono::milliseconds busyTimeout, QObject* parent)
    : QObject(parent), path_(std::move(libraryPath)), pollInterval_(pollInterval), busyTimeout_(busyTimeout) {
    thread_.setObjectName(QStringLiteral("LibraryWatch"));
}

LibraryWatch::~LibraryWatch() { stop(); }

void LibraryWatch::start() {
    if (thread_.isRunning()) return;
    // The reports cross to this object's thread. The reader's thread ends before this object
    // does (stop() joins it), and an event still queued for a deleted object is dropped.
    const auto toSelf = [this](std::function<void(LibraryWatch&)> deliver) {
        QMetaObject::invokeMethod(
            this, [this, deliver = std::move(deliver)] { deliver(*this); }, Qt::QueuedConnection);
    };
    LibraryReader::Reports reports;
    reports.entries = [toSelf](std::vector<EpisodeEntry> entries) {
        toSelf([entries = std::move(entries)](LibraryWatch& watch) { emit watch.entriesRead(entries); });
    };
    reports.noLibrary = [toSelf] { toSelf([](LibraryWatch& watch) { emit watch.noLibrary(); }); };
    reports.problem = [toSelf](QString message) {
        toSelf([message = std::move(message)](LibraryWatch& watch) { emit watch.problem(message); });
    };
    reports.changeFailed = [toSelf](QString message) {
        toSelf([message = std::move(message)](LibraryWatch& watch) { emit watch.changeFailed(message); });
    };
    reader_ = new LibraryReader(path_, pollInterval_, busyTimeout_, std::move(reports));
    reader_->moveToThread(&thread_);
    // The reader, its timers and the file are made, used and ended on the reader's thread.
    connect(&thread_, &QThread::finished, reader_, &QObject::deleteLater);
    thread_.start();
    QMetaObject::invokeMethod(reader_, &LibraryReader::begin, Qt::QueuedConnection);
}

void LibraryWatch::stop() {
    if (!thread_.isRunning()) return;
    thread_.quit();
    thread_.wait();
    reader_ = nullptr;
}

void LibraryWatch::retry(const QStringList& ids) {
    if (reader_ == nullptr) return;
    QMetaObject::invokeMethod(
        reader_,
        [reader = reader_, ids] {
            reader->change([](Library& library, const QString& id) { library.retryNow(id); }, ids);
        },
        Qt::QueuedConnection);
}

void LibraryWatch::skip(const QStringList& ids) {
    if (reader_ == nullptr) return;
    QMetaObject::invokeMethod(
        reader_,
        [reader = reader_, ids] {
            reader->change(
                [](Library& library, const QString& id) {
                    // The words soramado-cli skip keeps, so that the history reads the same.
                    if (library.entry(id)) library.markSkipped(id, QStringLiteral("skipped on request"));
                },
                ids);
        },
        Qt::QueuedConnection);
}

}  // namespace soramado
