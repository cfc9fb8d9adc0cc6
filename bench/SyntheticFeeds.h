#pragma once

#include <string>

namespace soramado::bench {

// A new-arrivals feed of `corners` corner objects of eight members each; every
// `matchEvery`-th title holds the word kMatchingWord, so a search for it lists
// corners / matchEvery series.
std::string newArrivalsFeed(int corners, int matchEvery);

// A series feed of `episodes` episode objects with all four members read.
std::string seriesFeed(int episodes);

inline constexpr const char* kMatchingWord = "英会話";

}  // namespace soramado::bench
