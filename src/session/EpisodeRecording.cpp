/*
 * Builds RecordingRequests three ways. requestWith copies the tool settings and stream URL, and
 * each builder then sets the folder, file name and tags. titleRecording names and tags the file by
 * the title. listedEpisodeRecording reuses titleRecording and swaps in episodeTags.
 * episodeRecording files by episodeTarget and sets the existing-file choice and the expected
 * length.
 */
#include "session/EpisodeRecording.h"

#include "playback/RecordingFileName.h"
#include "session/EpisodeFiling.h"

namespace soramado {

namespace {

RecordingRequest requestWith(const RecordingTools& tools, const QString& streamUrl) {
    RecordingRequest request;
    request.ffmpegPath = tools.ffmpegPath;
    request.ffprobePath = tools.ffprobePath;
    request.ioTimeout = tools.ioTimeout;
    request.endlessMargin = tools.endlessMargin;
    request.streamUrl = streamUrl;
    return request;
}

}  // namespace

RecordingRequest titleRecording(const RecordingTools& tools, const QString& streamUrl, const QString& title,
                                const QString& folder, std::optional<double> slotSeconds) {
    RecordingRequest request = requestWith(tools, streamUrl);
    request.directory = folder;
    // A slot that is absent, zero or negative leaves slotSeconds as the request already had it.
    if (slotSeconds && *slotSeconds > 0) request.slotSeconds = slotSeconds;
    request.fileName = recordingFileName(title);
    request.tags = {{QStringLiteral("title"), title}};
    return request;
}

RecordingRequest listedEpisodeRecording(const RecordingTools& tools, const CatalogueEpisode& episode,
                                        const QString& folder, std::optional<double> slotSeconds) {
    RecordingRequest request =
        titleRecording(tools, episode.info.streamUrl, episode.info.episodeTitle, folder, slotSeconds);
    // This replaces the single title tag set by titleRecording; the folder and file name stay as
    // that call made them.
    request.tags = episodeTags(episode);
    return request;
}

RecordingRequest episodeRecording(const RecordingTools& tools, const CatalogueEpisode& episode, const QString& into,
                                  RecordingRequest::Existing existing) {
    RecordingRequest request = requestWith(tools, episode.info.streamUrl);
    const EpisodeTarget target = episodeTarget(into, episode);
    request.directory = target.directory;
    request.fileName = target.fileName;
    request.tags = episodeTags(episode);
    request.existing = existing;
    // A feed duration that is absent, zero or negative leaves expectedSeconds untouched.
    if (episode.durationSeconds && *episode.durationSeconds > 0) request.expectedSeconds = *episode.durationSeconds;
    return request;
}

}  // namespace soramado
