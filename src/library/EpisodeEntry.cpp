/*
 * Maps episode states to and from their stored words through one table, and decides when an
 * episode is tried again. isDue combines the state with retryDelay, counted from lastFailure.
 * awaitsRecording looks only at the state.
 */
#include "library/EpisodeEntry.h"

#include <array>
#include <utility>

namespace soramado {
namespace {

constexpr std::array<std::pair<EpisodeState, const char*>, 7> kStateNames = {{
    {EpisodeState::Pending, "pending"},
    {EpisodeState::Recording, "recording"},
    {EpisodeState::Recorded, "recorded"},
    {EpisodeState::Failed, "failed"},
    {EpisodeState::Skipped, "skipped"},
    {EpisodeState::Missed, "missed"},
    {EpisodeState::Removed, "removed"},
}};

}  // namespace

QString stateName(EpisodeState state) {
    for (const auto& [value, name] : kStateNames)
        if (value == state) return QString::fromLatin1(name);
    // A value that is not in the table gives an empty string.
    return {};
}

// Matching is exact and case-sensitive: "Failed" gives nullopt.
std::optional<EpisodeState> stateFromName(const QString& name) {
    for (const auto& [value, text] : kStateNames)
        if (name == QLatin1String(text)) return value;
    return std::nullopt;
}

std::chrono::hours retryDelay(int countedFailures) {
    using std::chrono::hours;
    // No wait for 0 or 1 counted failures; 3 wait 12 h, and 5 or more wait 24 h.
    if (countedFailures <= 1) return hours{0};
    if (countedFailures == 2) return hours{6};
    if (countedFailures == 3) return hours{12};
    return hours{24};
}

bool EpisodeEntry::isDue(const QDateTime& now) const {
    if (state != EpisodeState::Pending && state != EpisodeState::Failed) return false;
    // An entry that has never failed in a counted try is due at once.
    if (!lastFailure) return true;
    const auto wait = std::chrono::duration_cast<std::chrono::seconds>(retryDelay(attempts));
    // A failed entry with attempts 2 and lastFailure at 10:00 is due from 16:00 on.
    return lastFailure->addSecs(wait.count()) <= now;
}

bool EpisodeEntry::awaitsRecording() const {
    return state == EpisodeState::Pending || state == EpisodeState::Recording || state == EpisodeState::Failed;
}

}  // namespace soramado
