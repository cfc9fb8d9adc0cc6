#include "catalogue/SeriesIndex.h"

#include "catalogue/FeedReader.h"
#include "catalogue/Utf8ToUtf16.h"
#include "common/TextDecoding.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace soramado {

// The walk over the corners, turn by turn, that fills an index. A search's walk reads a turn's
// ids only when its title matched; this one reads them all and keeps what reading them throws
// for the search to meet. Any other error ends the walk, as it ends a search.
class SeriesIndexReader {
public:
    static constexpr int kTurnLength = 8;
    static constexpr int kTitlePosition = 2;
    static constexpr int kSiteIdPosition = 7;
    static constexpr int kCornerSiteIdPosition = 8;

    // With `matchedTurn`, the walk of a search whose keyword matched that turn's title, up to
    // the step after the turn: its ids are read wherever the feed breaks.
    explicit SeriesIndexReader(SeriesIndex& index, std::optional<std::size_t> matchedTurn = std::nullopt)
        : index_(index), matchedTurn_(matchedTurn) {}

    void read(const FeedText& feed) {
        try {
            FeedReader reader(feed);
            auto corners = reader.rootArray("corners");
            if (!corners) return;
            for (auto elementResult : *corners) {
                auto element = reader.take(std::move(elementResult));
                if (matchedTurnPassed()) return;
                // Only objects are corners; anything else is passed over.
                if (auto corner = reader.objectOf(element)) walk(reader, *corner);
                if (matchedTurnPassed()) return;
            }
        } catch (const AppError& error) {
            index_.end_ = error;
            index_.lastTurnBrokenOff_ = turnOpen_;
            if (turnOpen_) closeTurn();
        }
    }

private:
    using Member = simdjson::simdjson_result<simdjson::ondemand::field>;

    void walk(FeedReader& reader, simdjson::ondemand::object corner) {
        int position = 0;
        for (auto member : corner) {
            reader.check(member.error());
            if (matchedTurnPassed()) return;
            position = position % kTurnLength + 1;
            if (position == kTitlePosition) openTurn(textOf(reader, member));
            else if (position == kSiteIdPosition) siteId_ = idOf(reader, member);
            else if (position == kCornerSiteIdPosition) cornerSiteId_ = idOf(reader, member);
            if (position == kTurnLength) closeTurn();
        }
        // Positions past the last member read as empty text.
        if (position != 0 && position != kTurnLength) {
            if (position < kTitlePosition) openTurn({});
            closeTurn();
        }
    }

    // Containers count as one member and read as empty text. The value is read where it lies.
    static std::string_view textOf(FeedReader& reader, Member& member) {
        return reader.readText(member.value_unsafe().value()).value_or(std::string_view{});
    }

    // What the id reads as, or nothing when reading it throws: that error is the turn's, met
    // only by a search whose keyword matched the title.
    std::string idOf(FeedReader& reader, Member& member) {
        if (turn() != matchedTurn_ && readingForks(member)) {
            if (index_.forks_.empty() || index_.forks_.back() != turn()) index_.forks_.push_back(turn());
            return {};
        }
        try {
            return std::string(textOf(reader, member));
        } catch (const AppError& error) {
            if (index_.idErrors_.empty() || index_.idErrors_.back().first != turn())
                index_.idErrors_.emplace_back(turn(), error);
            return {};
        }
    }

    // Reading a value the parser moves past, where the feed goes on with neither a comma nor
    // the object's end, leaves the walk at another place than passing it over would.
    static bool readingForks(Member& member) {
        const std::string_view token = member.value_unsafe().value().raw_json_token();
        if (token.empty() || FeedReader::readsInPlace(token)) return false;
        if (token.front() != '"' && token.front() != 'n' && token.front() != 't' && token.front() != 'f') return false;
        // The raw token runs up to the next one; past the end of the text lies its padding.
        const char next = token.data()[token.size()];
        return next != ',' && next != '}';
    }

    std::uint32_t turn() const { return static_cast<std::uint32_t>(index_.titleEnds_.size() - 1); }

    bool matchedTurnPassed() const { return matchedTurn_ && index_.titleEnds_.size() > *matchedTurn_ && !turnOpen_; }

    void openTurn(std::string_view title) {
        const std::u16string_view utf16 = utf8ToUtf16(title, buffer_);
        index_.titles_.append(utf16);
        index_.titleEnds_.push_back(static_cast<std::uint32_t>(index_.titles_.size()));
        turnOpen_ = true;
    }

    void closeTurn() {
        if (!turnOpen_) return;
        index_.ids_ += siteId_;
        index_.idEnds_.push_back(static_cast<std::uint32_t>(index_.ids_.size()));
        index_.ids_ += cornerSiteId_;
        index_.idEnds_.push_back(static_cast<std::uint32_t>(index_.ids_.size()));
        siteId_.clear();
        cornerSiteId_.clear();
        turnOpen_ = false;
    }

    SeriesIndex& index_;
    std::optional<std::size_t> matchedTurn_;
    std::vector<char16_t> buffer_ = std::vector<char16_t>(256);
    std::string siteId_;
    std::string cornerSiteId_;
    bool turnOpen_ = false;
};

SeriesIndex::SeriesIndex(const FeedText& feed) : feed_(feed) {
    // Offsets are kept in 32 bits: no title or id holds more units than the feed has bytes.
    if (feed.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a new-arrivals feed over 4 GiB");
    SeriesIndexReader(*this).read(feed);
    // Grown while reading; kept for the rest of the run.
    titles_.shrink_to_fit();
    titleEnds_.shrink_to_fit();
    ids_.shrink_to_fit();
    idEnds_.shrink_to_fit();
}

std::size_t SeriesIndex::turnAt(std::size_t offset) const noexcept {
    return static_cast<std::size_t>(std::upper_bound(titleEnds_.begin(), titleEnds_.end(), offset) -
                                    titleEnds_.begin());
}

bool SeriesIndex::forks(std::size_t turn) const { return std::binary_search(forks_.begin(), forks_.end(), turn); }

void SeriesIndex::list(std::size_t turn, std::vector<SeriesRow>& rows) const {
    if (forks(turn)) {
        listForked(turn, rows);
        return;
    }
    const auto error = std::lower_bound(idErrors_.begin(), idErrors_.end(), turn,
                                        [](const auto& entry, std::size_t t) { return entry.first < t; });
    if (error != idErrors_.end() && error->first == turn) throw error->second;
    if (lastTurnBrokenOff_ && turn + 1 == turnCount()) throw *end_;
    rows.push_back(row(turn));
}

void SeriesIndex::listForked(std::size_t turn, std::vector<SeriesRow>& rows) const {
    SeriesIndex matched;
    SeriesIndexReader(matched, turn).read(feed_);
    matched.list(turn, rows);
    // Past its last id the feed broke: the walk ends right after listing the turn.
    if (matched.end_) throw *matched.end_;
}

SeriesRow SeriesIndex::row(std::size_t turn) const {
    const std::u16string_view text = title(turn);
    const std::size_t idStart = turn == 0 ? 0 : idEnds_[2 * turn - 1];
    const std::string_view ids(ids_);
    return {QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size())),
            text::fromValidUtf8(ids.substr(idStart, idEnds_[2 * turn] - idStart)),
            text::fromValidUtf8(ids.substr(idEnds_[2 * turn], idEnds_[2 * turn + 1] - idEnds_[2 * turn]))};
}

}  // namespace soramado
