/*
 * Builds the world the podcast tests run in: a temporary home holding a library with a fixed
 * clock, a subscriptions file and a music folder. record() writes real AAC audio for many
 * recordings in one ffmpeg run and then registers each file in the library as recorded, while
 * fail() leaves a recording failed with no file. publish() turns the library into feeds for a base
 * address, readFeeds() hands feeds to a Python script that parses them and returns its JSON, and
 * sha256Of() hashes a file for comparison. The usual order is follow, record or fail, publish,
 * then readFeeds.
 */
#include "PodcastScene.h"

#include "TestFiles.h"
#include "common/ChildProcess.h"
#include "library/Subscriptions.h"
#include "session/EpisodeFiling.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimeZone>

#include <stdexcept>
#include <string>

namespace soramado::test {

using namespace std::chrono_literals;

// Throwing here stops a test from running against a home folder that was never made.
PodcastScene::PodcastScene() {
    if (!home_.isValid()) throw std::runtime_error("no temporary folder");
    LibraryOptions options;
    // One fixed instant, so anything the library stamps with the current time is the same on every
    // run.
    options.clock = [] { return QDateTime(QDate(2026, 12, 15), QTime(3, 0), QTimeZone::utc()); };
    library_ = std::make_unique<Library>(
        Library::open(home_.filePath(QStringLiteral("data/soramado/library.sqlite3")), options));
    QDir().mkpath(musicDir());
}

// Each call opens the same subscriptions file, so keywords from SetUp and from a test add up.
void PodcastScene::follow(const QStringList& keywords) {
    Subscriptions subscriptions(home_.filePath(QStringLiteral("config/soramado/subscriptions.txt")));
    for (const QString& keyword : keywords) subscriptions.add(keyword);
}

void PodcastScene::unfollow(const QString& keyword) {
    Subscriptions(home_.filePath(QStringLiteral("config/soramado/subscriptions.txt"))).remove(keyword);
}

// Paths are worked out before ffmpeg runs so that one run can write every file. Each file is then
// registered in input order, and the returned paths keep that order, so the caller can match them
// by position.
std::vector<QString> PodcastScene::record(const std::vector<Planned>& recordings) {
    std::vector<std::pair<const Recording*, QString>> made;
    std::vector<CatalogueEpisode> episodes;
    for (const Planned& planned : recordings) {
        const Recording& recording = *planned.recording;
        CatalogueEpisode episode;
        episode.info.id = QString::fromUtf8(recording.id);
        episode.info.seriesTitle = QString::fromUtf8(recording.series);
        episode.info.episodeTitle = QString::fromUtf8(recording.title);
        // airDate carries a suffix after the day, while airDay keeps the bare day that the filing
        // code receives through episodeTarget.
        episode.info.airDate = QString::fromUtf8(recording.airDay) + QStringLiteral(" 放送");
        episode.airDay = QString::fromUtf8(recording.airDay);
        QString path = planned.file;
        // An empty path means the file goes where episodeTarget files it below the music folder. A
        // given path is used exactly as it is, even outside that folder.
        if (path.isEmpty()) {
            const EpisodeTarget target = episodeTarget(musicDir(), episode);
            path = QDir(target.directory).filePath(target.fileName);
        }
        // The parent folder is made for every path, including paths the caller chose.
        QDir().mkpath(QFileInfo(path).path());
        made.emplace_back(&recording, path);
        episodes.push_back(std::move(episode));
    }
    makeRecordings(made);
    std::vector<QString> files;
    for (std::size_t i = 0; i < made.size(); ++i) {
        const QString& path = made[i].second;
        const EpisodeInfo& info = episodes[i].info;
        // noteSeen, markRecording and markRecorded run in that order. The size stored is the
        // file's size at this moment, so a later change on disk leaves the library's size stale.
        library_->noteSeen(info);
        library_->markRecording(info.id);
        library_->markRecorded(info.id, path, QFileInfo(path).size(), made[i].first->seconds);
        files.push_back(path);
    }
    return files;
}

// Records no file at all: the episode is seen, starts recording, then is marked failed with an
// ffmpeg-style message.
void PodcastScene::fail(const Recording& recording) {
    EpisodeInfo info;
    info.id = QString::fromUtf8(recording.id);
    info.seriesTitle = QString::fromUtf8(recording.series);
    info.episodeTitle = QString::fromUtf8(recording.title);
    library_->noteSeen(info);
    library_->markRecording(info.id);
    library_->markFailed(info.id, QStringLiteral("ffmpeg exited with status 1"));
}

// Feeds are published from this scene's library, music folder and subscriptions file, at whatever
// base address the caller's server gives.
PublishReport PodcastScene::publish(const QString& baseUrl) {
    return publishFeeds(*library_,
                        {baseUrl, musicDir(), home_.filePath(QStringLiteral("config/soramado/subscriptions.txt"))});
}

// All inputs come first, one lavfi sine source per recording, built from its hertz and seconds.
// Then come the outputs, one per recording: "-map i" picks input i, and the options after it apply
// to that output only, up to its path. Each output also carries its episode id as metadata.
void makeRecordings(const std::vector<std::pair<const Recording*, QString>>& recordings) {
    std::vector<std::string> argv{"ffmpeg", "-nostdin", "-v", "error"};
    for (const auto& [recording, path] : recordings)
        argv.insert(argv.end(), {"-f", "lavfi", "-i",
                                 "sine=frequency=" + std::to_string(recording->hertz) +
                                     ":duration=" + std::to_string(recording->seconds)});
    for (std::size_t i = 0; i < recordings.size(); ++i)
        argv.insert(argv.end(), {"-map", std::to_string(i), "-c:a", "aac", "-b:a", "32k", "-metadata",
                                 std::string("episode_id=") + recordings[i].first->id, "-y",
                                 QFile::encodeName(recordings[i].second).toStdString()});
    // A limit of 60 seconds keeps a stuck ffmpeg from hanging the test.
    ChildOptions options;
    options.timeLimit = 60s;
    std::string said;
    options.errorLine = [&](std::string_view line) { said.append(line).append("\n"); };
    const ChildResult result = runChild(argv, options);
    // Anything other than a clean exit with status 0 throws, and the message carries every line
    // ffmpeg wrote to stderr.
    if (result.outcome != ChildResult::Outcome::Exited || result.exitCode != 0)
        throw std::runtime_error("ffmpeg could not make the recordings: " + said);
}

// Each feed goes to the script as one "url=file" argument. With fetch, the script also downloads
// from the server, and the result gains a "fetched" object.
QJsonObject readFeeds(const std::vector<std::pair<QString, QString>>& feeds, bool fetch) {
    std::vector<std::string> argv{"/usr/bin/python3", SORAMADO_READ_FEEDS};
    if (fetch) argv.emplace_back("--fetch");
    for (const auto& [url, file] : feeds) argv.push_back((url + u'=' + file).toStdString());
    std::string out;
    std::string err;
    ChildOptions options;
    options.timeLimit = 60s;
    options.outputLine = [&](std::string_view line) { out.append(line).append("\n"); };
    options.errorLine = [&](std::string_view line) { err.append(line).append("\n"); };
    const ChildResult result = runChild(argv, options);
    // A failed run throws and includes the script's stderr in the message.
    if (result.outcome != ChildResult::Outcome::Exited || result.exitCode != 0)
        throw std::runtime_error("read_feeds.py failed: " + err);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
    // Output that does not parse as a JSON object also throws, and the message includes both
    // streams.
    if (!document.isObject()) throw std::runtime_error("read_feeds.py printed no JSON: " + out + err);
    return document.object();
}

// Gives lower-case hex, the form the tests compare against the "sha256" fields that readFeeds
// returns.
QString sha256Of(const QString& path) {
    return QString::fromLatin1(QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex());
}

}  // namespace soramado::test
