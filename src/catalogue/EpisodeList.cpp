/*
 * Turns a series feed's episodes array into EpisodeRow values. listEpisodes catches the AppError
 * that ends the walk and keeps it beside the rows already pushed into the same vector. readEpisode
 * fills one row from four known members.
 */
#include "catalogue/EpisodeList.h"

#include "catalogue/EpisodeDuration.h"
#include "catalogue/FeedReader.h"
#include "common/AppError.h"
#include "common/TextDecoding.h"

namespace soramado {

namespace {

enum class Member { Other, Title, Date, StreamUrl, ContentsId };

Member memberNamed(std::string_view name) {
    if (name == "program_title") return Member::Title;
    if (name == "onair_date") return Member::Date;
    if (name == "stream_url") return Member::StreamUrl;
    if (name == "aa_contents_id") return Member::ContentsId;
    return Member::Other;
}

EpisodeRow readEpisode(FeedReader& reader, simdjson::ondemand::object episode) {
    QString title;
    QString date;
    EpisodeRow row;
    for (auto memberResult : episode) {
        auto member = reader.take(std::move(memberResult));
        // Unknown members are skipped before their value is touched, so the reader never reads or
        // checks them.
        const Member which = memberNamed(reader.take(member.unescaped_key()));
        if (which == Member::Other) continue;
        auto& value = member.value();
        const auto text = reader.readText(value);
        // An object or array gives nothing and leaves the field as it was. Null gives empty text,
        // which overwrites an earlier value.
        if (!text) continue;
        switch (which) {
        // The view from readText lasts only until the next string is read, so each text is copied
        // into a QString at once.
        case Member::Title: title = text::fromValidUtf8(*text); break;
        case Member::Date: date = text::fromValidUtf8(*text); break;
        case Member::StreamUrl: row.streamUrl = text::fromValidUtf8(*text); break;
        case Member::ContentsId:
            row.contentsId = text::fromValidUtf8(*text);
            // A malformed id throws out of readEpisode, so the row being built is lost and the
            // walk ends.
            row.durationSeconds = EpisodeDuration(row.contentsId);
            break;
        case Member::Other: break;
        }
    }
    // The line is built after the loop, so title and date may come in any order. A missing one
    // leaves only the space beside it, for example "News ".
    row.line = title + u' ' + date;
    row.title = std::move(title);
    row.airDate = std::move(date);
    return row;
}

void walkEpisodes(const FeedText& feed, std::vector<EpisodeRow>& rows) {
    FeedReader reader(feed);
    auto episodes = reader.rootArray("episodes");
    if (!episodes) return;
    for (auto elementResult : *episodes) {
        auto element = reader.take(std::move(elementResult));
        if (auto episode = reader.objectOf(element)) rows.push_back(readEpisode(reader, *episode));
    }
}

}  // namespace

EpisodeListResult listEpisodes(const FeedText& feed) {
    EpisodeListResult result;
    try {
        walkEpisodes(feed, result.rows);
    } catch (const AppError& error) {
        result.error = error;
    }
    return result;
}

}  // namespace soramado
