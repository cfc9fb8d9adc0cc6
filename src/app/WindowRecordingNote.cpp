#include "app/WindowRecordingNote.h"

#include "common/AppError.h"
#include "library/Library.h"
#include "recorder/LibraryNotes.h"

namespace soramado {

std::optional<QString> noteWindowRecording(const QString& libraryPath, const EpisodeInfo& episode,
                                           const RecordingOutcome& outcome) {
    if (outcome.status != RecordingOutcome::Status::Recorded) return std::nullopt;
    try {
        Library library = Library::open(libraryPath);
        noteOutsideRecording(library, episode, outcome);
        return std::nullopt;
    } catch (const AppError& error) {
        // The file is kept either way; only the note is missing, and with it a run's knowledge
        // that the episode is caught.
        return QStringLiteral(
                   "\"%1\" was recorded to %2, but the library could not note it, so a background run "
                   "may record it again: %3")
            .arg(episode.episodeTitle, outcome.filePath, error.message());
    }
}

}  // namespace soramado
