#pragma once

#include "catalogue/SeriesRow.h"
#include "common/AppError.h"
#include "common/FeedText.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace soramado {

// What a series search reads of a new-arrivals feed, read once so that each search runs its
// keyword over the titles alone instead of parsing the feed again: every turn's title (corner
// member 2) in UTF-16 and its two ids (members 7 and 8), in feed order, and how the walk over
// the feed ended. A feed error does not end the reading: it is kept and met again by every
// search at the same place, after the same titles, with the same words (see searchSeries).
class SeriesIndex {
public:
    // No feed: no series.
    SeriesIndex() = default;
    // Walks `feed` once. Throws only when memory runs out.
    explicit SeriesIndex(const FeedText& feed);

    std::size_t turnCount() const noexcept { return titleEnds_.size(); }
    // Turn k's title, valid UTF-16.
    std::u16string_view title(std::size_t turn) const noexcept {
        return titles().substr(titleStart(turn), titleEnds_[turn] - titleStart(turn));
    }
    // Every title, one after the other, for a search of plain text over them all.
    std::u16string_view titles() const noexcept { return titles_; }
    std::size_t titleStart(std::size_t turn) const noexcept { return turn == 0 ? 0 : titleEnds_[turn - 1]; }
    std::size_t titleEnd(std::size_t turn) const noexcept { return titleEnds_[turn]; }
    // The turn whose title holds the unit at `offset` in titles().
    std::size_t turnAt(std::size_t offset) const noexcept;

    // Lists turn k as a search whose keyword matched its title: appends its row to `rows`, or
    // throws what the walk over the feed meets in reading its ids (EInvalidCast for a number
    // where text belongs, a syntax error) or where the feed breaks off in the turn or right
    // after it (the row is then listed first, as the walk lists it).
    void list(std::size_t turn, std::vector<SeriesRow>& rows) const;

    // The error that ended the walk over the feed after the last turn, if one did.
    const std::optional<AppError>& end() const noexcept { return end_; }

    // The feed this index was read from.
    const FeedText& feed() const noexcept { return feed_; }

private:
    friend class SeriesIndexReader;

    SeriesRow row(std::size_t turn) const;
    bool forks(std::size_t turn) const;
    void listForked(std::size_t turn, std::vector<SeriesRow>& rows) const;

    std::u16string titles_;
    std::vector<std::uint32_t> titleEnds_;
    // The site id and the corner site id of every turn, UTF-8, one after the other: turn k's
    // run from idEnds_[2k - 1] (0 for k = 0) to idEnds_[2k] and on to idEnds_[2k + 1].
    std::string ids_;
    std::vector<std::uint32_t> idEnds_;
    // Turns whose ids cannot be read as text, with the error a search meets there, by turn.
    std::vector<std::pair<std::uint32_t, AppError>> idErrors_;
    // Turns where reading an id would lead the walk elsewhere than passing it over does: the
    // feed breaks right after a value that reading moves past. The walk here goes on as for a
    // turn whose title did not match; a search that matches one walks the feed again.
    std::vector<std::uint32_t> forks_;
    std::optional<AppError> end_;
    // The feed broke off in the last turn after its title: the title is still tested, as a
    // walk over the feed would test it, but the turn never lists a row.
    bool lastTurnBrokenOff_ = false;
    // The feed itself (its bytes are shared, not copied), for the turns that fork.
    FeedText feed_;
};

}  // namespace soramado
