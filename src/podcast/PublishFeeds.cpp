#include "podcast/PublishFeeds.h"

#include "common/AppError.h"
#include "library/Library.h"
#include "library/Subscriptions.h"
#include "podcast/CoverImage.h"
#include "podcast/FeedFolder.h"
#include "podcast/FeedPlan.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include <exception>

namespace soramado {

namespace {

// The recording is there as it was kept: a file (not a link) of the size recorded.
bool completeOnDisk(const EpisodeEntry& entry) {
    struct stat info {};
    return entry.bytes && ::lstat(QFile::encodeName(entry.file).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_size == *entry.bytes;
}

}  // namespace

PublishReport publishFeeds(Library& library, const PodcastSource& source) {
    const FeedPlace place{source.baseUrl, QDir::cleanPath(source.musicFolder)};
    const QStringList keywords = Subscriptions(source.subscriptionsPath).list();
    std::vector<FeedFile> files =
        planFeeds(library.entries(Library::Filter::All), place, followedSeries(keywords), completeOnDisk);
    PublishReport report;
    for (const FeedFile& file : files)
        report.feeds.push_back({feedFileUrl(place, file.name), file.title, file.episodes});
    // Built into the program: never missing but in a broken build, where no cover beats an empty one.
    if (const QByteArray cover = coverImagePng(); !cover.isEmpty())
        files.push_back({QLatin1String(kCoverImage), {}, 0, cover});

    const QString folder = QDir(place.musicFolder).filePath(QLatin1String(kFeedFolderName));
    const FeedFolderReport written = writeFeedFolder(folder, files);
    for (const QString& name : written.removed) report.removed << feedFileUrl(place, name);
    report.problems = written.problems;
    for (const QString& name : written.foreign) {
        // A cover of the user's own is what the feeds are meant to show.
        if (name == QLatin1String(kCoverImage)) continue;
        report.problems << QStringLiteral(
                               "%1 was not written by soramado, or was changed since; it was left as it is "
                               "(remove it to have soramado write it)")
                               .arg(QDir(folder).filePath(name));
    }
    return report;
}

void publishFeedsAfterRun(Library& library, const PodcastSource& source,
                          const std::function<void(const QString&)>& report) {
    if (source.baseUrl.isEmpty()) return;
    try {
        for (const QString& problem : publishFeeds(library, source).problems)
            report(QStringLiteral("podcast feeds: ") + problem);
    } catch (const AppError& error) {
        report(QStringLiteral("the podcast feeds were not written: ") + error.message());
    } catch (const std::exception& error) {
        report(QStringLiteral("the podcast feeds were not written: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace soramado
