#pragma once

#include "library/Library.h"
#include "podcast/PublishFeeds.h"

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace soramado::test {

// One recording as a run would leave it: the episode, its file and what was measured.
struct Recording {
    const char* id;
    const char* series;
    const char* title;
    const char* airDay;  // YYYY-MM-DD
    int hertz = 440;     // the tone: every file its own bytes
    double seconds = 1;
};

// A music folder, a library and a subscriptions file in a temporary home, with recordings made
// by real ffmpeg: what soramado-cli leaves after its runs.
class PodcastScene {
public:
    PodcastScene();

    QString musicDir() const { return home_.filePath(QStringLiteral("Music/soramado")); }
    QString feedDir() const { return musicDir() + QStringLiteral("/.podcast"); }
    Library& library() { return *library_; }

    QString homeDir() const { return home_.path(); }
    void follow(const QStringList& keywords);
    void unfollow(const QString& keyword);
    // Records each recording where record files it (or into the file given with it), all by
    // one ffmpeg, and notes them in the library as a run does; returns their files.
    struct Planned {
        const Recording* recording;
        QString file;  // empty: where record files it
    };
    std::vector<QString> record(const std::vector<Planned>& recordings);
    QString record(const Recording& recording) { return record({{&recording, {}}}).front(); }
    // The episode as seen but failed, with no file.
    void fail(const Recording& recording);

    PublishReport publish(const QString& baseUrl);

private:
    QTemporaryDir home_;
    std::unique_ptr<Library> library_;
};

// Small AAC recordings made by one ffmpeg: each a tone of its `hertz` for its `seconds`, its id
// in a tag, at its file. Throws std::runtime_error when ffmpeg fails.
void makeRecordings(const std::vector<std::pair<const Recording*, QString>>& recordings);

// What gPodder's parser and feedparser make of each feed (tests/podcast/read_feeds.py), by
// the feed's address; with `fetch`, what fetching each enclosure and cover address gave.
// `feeds` pairs each address with the file it names. Throws std::runtime_error when the
// readers cannot run.
QJsonObject readFeeds(const std::vector<std::pair<QString, QString>>& feeds, bool fetch);

// The SHA-256 of a file, in hex.
QString sha256Of(const QString& path);

}  // namespace soramado::test
