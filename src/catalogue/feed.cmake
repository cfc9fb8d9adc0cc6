# soramado_feed: HTTPS feed retrieval (libcurl with OpenSSL), cookies and the traffic log.
add_library(soramado_feed STATIC
  ApiBaseUrl.cpp
  CookieJar.cpp
  CurlConnection.cpp
  FeedBody.cpp
  FeedClient.cpp
  FeedClientSettings.cpp
  FeedErrorKind.cpp
  FeedRequestError.cpp
  FeedTransfer.cpp
  RequestUrl.cpp
  StderrTrafficLog.cpp
  TrafficRecord.cpp
  TrafficRecorder.cpp
)
target_include_directories(soramado_feed PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(soramado_feed PUBLIC soramado_common Qt6::Core PkgConfig::CURL OpenSSL::SSL OpenSSL::Crypto)
target_compile_definitions(soramado_feed PRIVATE
  SORAMADO_BUILTIN_API_BASE_URL="${SORAMADO_API_BASE_URL}")
