# The newest release the metainfo names must be the version being built: software centres show it,
# and a forgotten entry would advertise the previous one.
file(READ "${METAINFO}" text)
string(REGEX MATCH "<release[ \t\n]+version=\"([^\"]+)\"" match "${text}")
if(NOT match)
  message(FATAL_ERROR "${METAINFO} names no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${METAINFO} names release ${CMAKE_MATCH_1} first, but the project is ${VERSION}")
endif()
message(STATUS "newest release in the metainfo: ${CMAKE_MATCH_1}")
