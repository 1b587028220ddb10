# The package's version is the project's: debian/changelog's latest entry must name the version
# of CMakeLists.txt's project(), as a package built from the tree is named for the one and its
# programs answer --version with the other.
#   cmake -DCHANGELOG=debian/changelog -DVERSION=X.Y.Z -P changelog_version.cmake
file(READ ${CHANGELOG} text)
string(REGEX MATCH "^[^\n]*" first_line "${text}")
if(NOT first_line MATCHES "^crescent \\(([^)]+)\\) [a-z-]+; urgency=[a-z]+$")
  message(FATAL_ERROR "${CHANGELOG} does not start with an entry for crescent: ${first_line}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG} is at ${CMAKE_MATCH_1}, the project at ${VERSION}")
endif()
message(STATUS "debian/changelog and the project are both at ${VERSION}")
