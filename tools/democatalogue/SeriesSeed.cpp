/*
 * Holds the fixed, made-up data the demo catalogue is built from: a table of programme series and
 * two pools of episode subtitles. Each accessor returns a reference to a function-local static, so
 * the data is built once on first use and then shared by every caller. No dates are stored; a row
 * gives only cadence, weekday and start time, and the header says dates are worked out at
 * start-up.
 */
#include "democatalogue/SeriesSeed.h"

namespace soramado::demo {

// All names are made up. Titles hold no "_" and no ";": both delimit parts of the episode
// identifier that the app reads the times from.
const std::vector<SeriesSeed>& seriesSeeds() {
    using enum Cadence;
    // Fields follow SeriesSeed order: title, broadcast, corner name, description, cadence,
    // weekday, hour, minute, episodes, english, sameSiteAsPrevious. For example, {"夜のジャズ喫茶", "FM",
    // "", …, Weekly, 6, 23, 0, 4, false, false} is a Saturday 23:00 series with four episodes and
    // Japanese subtitles. Weekdays and Daily rows carry weekday 0, which the header marks as
    // meaningful for Weekly only. The static is initialised once, even under concurrent first
    // calls, and lives until program exit.
    static const std::vector<SeriesSeed> seeds{
        {"朝の音楽散歩", "FM", "", "目覚めにやさしいクラシックと季節の話題。", Weekdays, 0, 7, 20, 5, false, false},
        {"夜のジャズ喫茶", "FM", "", "マスターが選ぶ一枚を、深夜の静けさとともに。", Weekly, 6, 23, 0, 4, false, false},
        {"ジャズ・トゥナイト セレクション", "FM", "", "新譜と名盤を行き来する二時間。", Weekly, 5, 22, 0, 3, false,
         false},
        {"English Conversation Café", "R2", "", "Everyday English in five-minute scenes.", Weekdays, 0, 6, 45, 5, true,
         false},
        {"Business English Now", "R2", "", "Meetings, mail and small talk at work.", Weekly, 2, 21, 30, 4, true, false},
        {"Science Now Weekly", "R1", "", "The week in science, explained plainly.", Weekly, 0, 19, 0, 4, true, false},
        {"ワールドニュース・ダイジェスト アジア編", "R1", "アジアの話題", "世界各地の特派員が伝える一週間。", Weekly, 1,
         20, 0, 4, false, false},
        {"ワールドニュース・ダイジェスト ヨーロッパ編", "R1", "ヨーロッパの話題", "世界各地の特派員が伝える一週間。",
         Weekly, 3, 20, 0, 4, false, true},
        {"ことばの森", "R2", "", "日本語の成り立ちを、ひとつの言葉からたどる。", Weekly, 4, 10, 0, 5, false, false},
        {"やさしい中国語 ステップアップ", "R2", "", "入門を終えた人のための中国語。", Weekdays, 0, 8, 15, 5, false,
         false},
        {"Morning Piano", "FM", "", "Quiet piano pieces for the start of the day.", Daily, 0, 5, 0, 6, true, false},
        {"ふるさと民謡めぐり", "FM", "", "各地に伝わる唄と、その土地の暮らし。", Weekly, 0, 6, 0, 3, false, false},
        {"Haiku Corner", "R2", "", "One poem a week, read in Japanese and English.", Weekly, 3, 21, 50, 4, true, false},
        {"ラジオ文芸館", "R1", "", "短編小説を朗読でお届けします。", Weekly, 6, 8, 5, 4, false, false},
        {"青春アドベンチャー", "FM", "", "十五分のラジオドラマ、全五回。", Weekdays, 0, 22, 45, 5, false, false},
        {"Jazz Standards Hour", "FM", "", "Standards, old and new, with a story each.", Weekly, 4, 23, 0, 3, true,
         false},
        {"きょうの健康ラジオ", "R1", "", "医師が答える、くらしと体の疑問。", Weekdays, 0, 9, 5, 5, false, false},
        {"週末クラシック・サロン", "FM", "", "室内楽を中心に、週末の午後をゆったりと。", Weekly, 6, 14, 0, 4, false,
         false},
        {"Tokyo Food Walk", "R2", "", "Markets, stalls and kitchens of the city.", Weekly, 5, 18, 30, 4, true, false},
        {"みんなの子ども科学相談", "R1", "", "子どもたちの「なぜ」に専門家が答えます。", Weekly, 0, 9, 0, 3, false,
         false},
        {"歴史の扉を開けて", "R2", "", "一通の手紙から読み解く歴史の一場面。", Weekly, 2, 19, 30, 4, false, false},
        {"Global Business Brief", "R1", "", "Markets and companies in fifteen minutes.", Weekdays, 0, 21, 0, 5, true,
         false},
        {"ラジオ深夜のうたごえ", "R1", "", "リクエストで綴る昭和の歌。", Weekly, 5, 1, 0, 3, false, false},
        {"いきもの観察日記", "R1", "", "身近な生きものの季節の便り。", Weekly, 1, 15, 5, 4, false, false},
        {"Learn Japanese Through Songs", "R2", "", "Pop songs, lyrics and the grammar inside them.", Weekly, 3, 18, 0,
         4, true, false},
        {"ことばで旅する世界の街角", "R2", "", "旅人の言葉で紹介する世界の街。", Weekly, 4, 19, 0, 3, false, false},
        {"Classic Rock Garage", "FM", "", "Guitars, amplifiers and the records that made them famous.", Weekly, 5, 21,
         0, 4, true, false},
        {"午後の落語寄席", "R1", "", "若手から名人まで、寄席の一席を。", Weekly, 0, 13, 5, 4, false, false},
        {"音楽の時間 ワールド・ミュージック", "FM", "", "世界の音楽を地図とともに。", Weekly, 2, 10, 0, 3, false,
         false},
        {"Stars and Planets Tonight", "R2", "", "What to look for in tonight's sky.", Weekly, 6, 20, 0, 4, true, false},
        {"ラジオ囲碁・将棋講座", "R2", "", "盤面を言葉で描く、耳で楽しむ一局。", Weekly, 0, 12, 0, 3, false, false},
        {"まいにちフランス語 入門編", "R2", "", "毎日少しずつ、フランス語のはじめの一歩。", Weekdays, 0, 7, 0, 5, false,
         false},
        {"Weekend Book Club", "R1", "", "A new book each week, with its author.", Weekly, 6, 16, 0, 4, true, false},
        {"ふたりの朗読劇場", "FM", "", "二人の俳優が読み合う名作の一場面。", Weekly, 1, 22, 0, 3, false, false},
        {"街角インタビュー Tokyo Voices", "R1", "", "街で出会った人たちの、今日の一言。", Weekdays, 0, 17, 50, 5, false,
         false},
        {"ニュースで学ぶ現代英語", "R2", "", "英語のニュースで時事と表現を学ぶ。", Weekdays, 0, 6, 0, 5, false, false},
    };
    // Only the two world-news rows have corner names, and only the Europe row sets
    // sameSiteAsPrevious. That flag refers to the Asia row directly above it, so reordering or
    // inserting rows changes which programme the Europe corner joins.
    return seeds;
}

const std::vector<const char*>& japaneseSubtitles() {
    // Sixteen Japanese entries against twelve English ones, so any index into either pool must
    // stay within the size of the pool actually used.
    static const std::vector<const char*> subtitles{
        "「雨の日の小さな発見」", "「冬の星座をたずねて」", "「はじめての一歩」", "「港町の朝」",
        "「祖母の台所から」",     "「旅するピアノ」",       "「山あいの駅で」",   "「ことばの贈りもの」",
        "「夜明け前の物語」",     "「季節のたより」",       "「路地裏の名店」",   "「風の通り道」",
        "「ひとつの手紙」",       "「灯台守の一日」",       "「十二月のうた」",   "「聞き手のいない会話」",
    };
    return subtitles;
}

const std::vector<const char*>& englishSubtitles() {
    // The pool for series whose english flag is set.
    static const std::vector<const char*> subtitles{
        "A Rainy Morning",          "The Long Way Home",      "Small Talk at the Station", "Winter Lights",
        "Questions from Listeners", "Behind the Counter",     "A Map of Sounds",           "First Impressions",
        "The Night Market",         "Old Friends, New Songs", "Under the Bridge",          "Starting Over",
    };
    // Like the other accessors, this returns a reference to a static that outlives every caller.
    return subtitles;
}

}  // namespace soramado::demo
