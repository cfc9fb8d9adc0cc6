#include "library/EpisodeEntry.h"

#include <array>
#include <utility>

namespace soramado {
namespace {

constexpr std::array<std::pair<EpisodeState, const char*>, 5> kStateNames = {{
    {EpisodeState::Pending, "pending"},
    {EpisodeState::Recording, "recording"},
    {EpisodeState::Recorded, "recorded"},
    {EpisodeState::Failed, "failed"},
    {EpisodeState::Skipped, "skipped"},
}};

}  // namespace

QString stateName(EpisodeState state) {
    for (const auto& [value, name] : kStateNames)
        if (value == state) return QString::fromLatin1(name);
    return {};
}

std::optional<EpisodeState> stateFromName(const QString& name) {
    for (const auto& [value, text] : kStateNames)
        if (name == QLatin1String(text)) return value;
    return std::nullopt;
}

bool EpisodeEntry::wantsRecording() const {
    if (state == EpisodeState::Recorded || state == EpisodeState::Skipped) return false;
    return attempts < kMaxRecordingAttempts;
}

}  // namespace soramado
