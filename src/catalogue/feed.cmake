# soramado_feed: HTTPS feed retrieval, cookies and the traffic log.
add_library(soramado_feed INTERFACE)
target_link_libraries(soramado_feed INTERFACE soramado_common)
