#pragma once

#include "catalogue/WalkResult.h"
#include "common/FeedText.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace soramado {

struct EpisodeRow {
    QString line;                            // program_title + " " + onair_date
    QString title;                           // program_title
    QString streamUrl;                       // stream_url
    QString airDate;                         // onair_date, as the feed writes it
    QString contentsId;                      // aa_contents_id
    std::optional<int32_t> durationSeconds;  // from aa_contents_id, when the episode has one
};

using EpisodeListResult = WalkResult<EpisodeRow>;

// One row per object in the `episodes` array of a series feed, in feed order. Members are
// picked by exact name in any order (the last of a doubled name wins), a missing one reads
// as empty text, containers and elements that are no objects are passed over. A feed error
// ends the walk: the result then holds the episodes read before it, and the error.
EpisodeListResult listEpisodes(const FeedText& feed);

}  // namespace soramado
