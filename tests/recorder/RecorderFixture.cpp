/*
 * Implements the test observer that turns each run event into one text line, and the fixture
 * helpers that set up a recorder run against the loopback catalogue. Every EventLog method goes
 * through add or locks mutex_ itself, because recordings may report from other threads, and each
 * getter returns a copy taken under that lock. The fixture builds a RecorderSetup and
 * CatalogueSession afresh on each call. Subscriptions, library and music folder stay in the
 * temporary home across all runs of one test.
 */
#include "RecorderFixture.h"

#include "library/Library.h"
#include "library/Subscriptions.h"

#include <QFileInfo>

namespace soramado::test {

namespace {

// Lines are kept as std::string so tests compare them with string literals and gmock matchers.
std::string text(const QString& value) { return value.toStdString(); }

}  // namespace

// Returns a copy under the lock, so a test can read it while a run is still adding lines.
std::vector<std::string> EventLog::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::thread::id> EventLog::recordingThreads() const {
    std::lock_guard lock(mutex_);
    return recordingThreads_;
}

int EventLog::progressCount() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

std::vector<MissedEpisode> EventLog::missed() const {
    std::lock_guard lock(mutex_);
    return missed_;
}

// Only recording events pass true, so recordingThreads_ follows those lines in order, not every
// line.
void EventLog::add(const QString& line, bool fromARecording) {
    std::lock_guard lock(mutex_);
    lines_.push_back(text(line));
    if (fromARecording) recordingThreads_.push_back(std::this_thread::get_id());
}

void EventLog::subscriptionPassedOver(const QString&, const BadSubscription& line) {
    add(QStringLiteral("passed over line %1: %2").arg(line.line).arg(line.keyword));
}

void EventLog::waitingForLock(const QString&) { add(QStringLiteral("waiting for the lock")); }

void EventLog::leftoversRemoved(const QStringList& paths) {
    add(QStringLiteral("leftovers removed: %1").arg(paths.size()));
}

void EventLog::seriesUnreadable(const SeriesFailure& failure) {
    add(QStringLiteral("series unreadable: ") + failure.series.title);
}

// add takes and releases the lock for each line, so locking again after the loop cannot deadlock.
void EventLog::episodesMissed(const std::vector<MissedEpisode>& missed) {
    for (const MissedEpisode& episode : missed)
        add(QStringLiteral("missed: %1, %2 tries").arg(episode.info.episodeTitle).arg(episode.tries.size()));
    std::lock_guard lock(mutex_);
    missed_ = missed;
}

void EventLog::episodeNotFound(const QString& id) { add(QStringLiteral("not found: ") + id); }

void EventLog::alreadyRecorded(const CatalogueEpisode& episode, const QString&) {
    add(QStringLiteral("already recorded: ") + episode.info.episodeTitle);
}

void EventLog::recordingStarted(int slot, const CatalogueEpisode& episode) {
    add(QStringLiteral("started %1: %2").arg(slot).arg(episode.info.episodeTitle), true);
}

// Progress adds no line, only a count, so lines() is the same however often progress is reported.
void EventLog::recordingProgress(int, const RecordingProgress&) {
    std::lock_guard lock(mutex_);
    ++progress_;
}

void EventLog::recorded(int slot, const CatalogueEpisode& episode, const RecordingOutcome&) {
    add(QStringLiteral("recorded %1: %2").arg(slot).arg(episode.info.episodeTitle), true);
}

// FailureCause::Episode gives "the episode's"; any other cause gives "not the episode's".
void EventLog::recordingFailed(int slot, const CatalogueEpisode& episode, FailureCause cause, const QString&) {
    add(QStringLiteral("failed %1: %2 (%3)")
            .arg(slot)
            .arg(episode.info.episodeTitle)
            .arg(cause == FailureCause::Episode ? QStringLiteral("the episode's")
                                                : QStringLiteral("not the episode's")),
        true);
}

void EventLog::recordingStopped(int slot, const CatalogueEpisode& episode) {
    add(QStringLiteral("stopped %1: %2").arg(slot).arg(episode.info.episodeTitle), true);
}

// final adds " at the end", as in "unnoted at the end: Jazz Night 1".
void EventLog::recordingUnnoted(const CatalogueEpisode& episode, const QString&, const QString&, bool final) {
    add(QStringLiteral("unnoted%1: %2")
            .arg(final ? QStringLiteral(" at the end") : QString())
            .arg(episode.info.episodeTitle));
}

void EventLog::everyTryFailedAlike() { add(QStringLiteral("every try failed alike")); }

// One line per alert; the ": subject" part appears only when the subject is not empty.
void EventLog::alertsRaised(const std::vector<Alert>& alerts) {
    for (const Alert& alert : alerts)
        add(QStringLiteral("alert ") + alertKindName(alert.kind) +
            (alert.subject.isEmpty() ? QString() : QStringLiteral(": ") + alert.subject));
}

// An empty backup path means no backup was used; otherwise only the file name is logged, which is
// what NothingTwiceTest matches.
void EventLog::libraryRestored(const LibraryRestore& restore) {
    add(restore.backup.isEmpty() ? QStringLiteral("library begun anew")
                                 : QStringLiteral("library restored from ") + QFileInfo(restore.backup).fileName());
}

// One line per removed recording, with a prefix that tells Why::Keeping apart from every other
// reason.
void EventLog::recordingsRemoved(const std::vector<RemovedRecording>& removed) {
    for (const RemovedRecording& recording : removed)
        add((recording.why == RemovedRecording::Why::Keeping ? QStringLiteral("deleted by keeping: ")
                                                             : QStringLiteral("deleted by the user: ")) +
            recording.entry.info.episodeTitle);
}

void EventLog::recordingNotDeleted(const UndeletedRecording& recording) {
    add(QStringLiteral("not deleted: ") + recording.file);
}

void EventLog::episodesRepublished(const std::vector<RepublishedEpisode>& republished) {
    for (const RepublishedEpisode& episode : republished)
        add(QStringLiteral("republished: ") + episode.episode.info.episodeTitle);
}

void EventLog::diskLow(const DiskLow&) { add(QStringLiteral("disk low")); }

void EventLog::libraryBackupFailed(const QString& error) { add(QStringLiteral("backup failed: ") + error); }

// A fresh value on each call, pointing at the home's library and subscriptions, so a test may
// change its copy (NothingTwiceTest sets the clock) without touching later runs.
RecorderSetup RecorderFixture::setup() const {
    RecorderSetup s;
    s.tools = {QStringLiteral("/usr/bin/ffmpeg"), QStringLiteral("/usr/bin/ffprobe")};
    s.libraryPath = libraryPath();
    s.subscriptionsPath = subscriptionsPath();
    s.lockWait = std::chrono::seconds(60);
    return s;
}

// Trusts the fake catalogue's CA file as an extra certificate and gives up on a connect or a read
// after five seconds.
CatalogueSession RecorderFixture::session() {
    FeedClientSettings settings;
    settings.extraCaFile = catalogue->caFile();
    settings.connectTimeout = std::chrono::milliseconds(5000);
    settings.readTimeout = std::chrono::milliseconds(5000);
    return CatalogueSession(catalogue->apiBaseUrl(), trafficLog_, settings, CatalogueSession::StatusRule::SuccessOnly);
}

// Writes the keywords to the subscriptions file on disk; the Subscriptions object lives only for
// this call.
void RecorderFixture::follow(const QStringList& keywords) const {
    Subscriptions subscriptions(subscriptionsPath());
    for (const QString& keyword : keywords) subscriptions.add(keyword);
}

// Opens the library anew so it sees what the last run wrote, and returns the first entry with that
// title in entries() order, or nullopt.
std::optional<EpisodeEntry> RecorderFixture::entryTitled(const QString& title) const {
    for (EpisodeEntry& entry : Library::open(libraryPath()).entries())
        if (entry.info.episodeTitle == title) return std::move(entry);
    return std::nullopt;
}

// Putting each episode at the front gives newest first: first 1 and last 3 give 英会話 3, 2, 1, aired
// 2026-12-03, -02 and -01.
FakeSeries RecorderFixture::dailyEikaiwa(int first, int last) {
    FakeSeries series{"ラジオ英会話", "SITE1", "01", {}};
    for (int n = first; n <= last; ++n)
        series.episodes.insert(
            series.episodes.begin(),
            episode("英会話 " + std::to_string(n), QDate(2026, 12, n).toString(Qt::ISODate).toStdString()));
    return series;
}

// rfind with position 0 matches only at the start, so only lines that begin with "started" are
// kept.
std::vector<std::string> RecorderFixture::startedLines(const EventLog& log) {
    std::vector<std::string> lines;
    for (const std::string& line : log.lines())
        if (line.rfind("started", 0) == 0) lines.push_back(line);
    return lines;
}

}  // namespace soramado::test
