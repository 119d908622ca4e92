# The version as the window caption shows it ("Trovegleaner v1.34c" gives "1.34c"), read from the one place
# the caption is written, for the package and the AppStream release.
set(_title_header ${PROJECT_SOURCE_DIR}/src/base/ProgramTitle.h)
file(STRINGS ${_title_header} _title_line REGEX "\"Trovegleaner v[^\"]+\"")
if(NOT _title_line MATCHES "\"Trovegleaner v([^\"]+)\"")
    message(FATAL_ERROR "No \"Trovegleaner v...\" caption found in ${_title_header}")
endif()
set(TROVEGLEANER_VERSION_TEXT ${CMAKE_MATCH_1})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_title_header})
