#pragma once

#include <QString>

#include <atomic>
#include <optional>
#include <set>

namespace soramado {

class Library;

// What soramado may delete under a music folder: only a file it can prove it wrote, never one
// by its name alone (a user's "Symphony.part-finale.m4a" looks like a temporary file). Every
// clean-up and every rule that removes recordings asks this first.
class OwnFiles {
public:
    // `into`: the music folder recordings are filed under; `ffprobePath` reads tags the file's
    // own boxes do not tell (empty: none). A read of tags ends at once when `stop` turns true.
    OwnFiles(Library& library, QString into, QString ffprobePath, const std::atomic_bool* stop = nullptr);

    // Whether soramado wrote `file`: the library notes it as an episode's recording, its
    // episode_id tag names an episode, or (a temporary file of the older pattern) the library
    // holds the episode whose recording it was to become. A file that cannot be read is not
    // proven. Throws AppError when the library cannot be read.
    bool madeBySoramado(const QString& file);

    // Removes `file` when it is a regular file (never through a link) that soramado made; true
    // when it is gone.
    bool removeIfOwn(const QString& file);

private:
    Library& library_;
    QString into_;
    QString ffprobePath_;
    const std::atomic_bool* stop_;
    // What the library files where, read at the first need.
    std::optional<std::set<QString>> recordedFiles_;
    std::optional<std::set<QString>> targets_;
};

}  // namespace soramado
