# The newest entry of the package's changelog must be the version being built: lintian and
# "apt changelog" read it, and a forgotten entry would describe the previous release.
file(READ "${CHANGELOG}" text)
if(NOT text MATCHES "^bindorel \\(([^)]+)\\) [a-z-]+; urgency=[a-z]+\n")
  message(FATAL_ERROR "${CHANGELOG} does not start with an entry \"bindorel (VERSION) DISTRIBUTION; urgency=...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG} names release ${CMAKE_MATCH_1} first, but the project is ${VERSION}")
endif()
message(STATUS "newest release in the changelog: ${CMAKE_MATCH_1}")
