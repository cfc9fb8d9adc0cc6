# soramado_catalogue: series search, episode list and episode durations over kept feed text.
add_library(soramado_catalogue INTERFACE)
target_link_libraries(soramado_catalogue INTERFACE soramado_common)
