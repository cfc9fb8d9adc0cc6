# soramado_catalogue: series search, episode list and episode durations over kept feed text.
add_library(soramado_catalogue STATIC
  ${CMAKE_CURRENT_LIST_DIR}/EpisodeDuration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EpisodeList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeedReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IsoDateTime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeywordMatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SeriesSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SeriesUrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Utf8ToUtf16.cpp
)
target_include_directories(soramado_catalogue PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(soramado_catalogue
  PUBLIC soramado_common Qt6::Core
  PRIVATE PkgConfig::PCRE2 simdjson::simdjson)
