# Writes the AppStream metadata from trelvana.metainfo.xml.in, with the
# optional addresses (home page, bug tracker, screenshot) only where they are
# set, and the release's description from the latest entry of NEWS. Included by CMakeLists.txt; the package checks also run it alone, to
# validate the metadata with every optional field set:
#   cmake -DTRELVANA_METAINFO_OUT=FILE -DTRELVANA_APPSTREAM_ID=... -DPROJECT_VERSION=...
#         -DTRELVANA_RELEASE_DATE=... -DTRELVANA_COPYRIGHT=... [-DTRELVANA_HOMEPAGE=...]
#         [-DTRELVANA_BUGTRACKER_URL=...] [-DTRELVANA_SCREENSHOT_URL=...] -P metainfo.cmake
foreach(required TRELVANA_METAINFO_OUT TRELVANA_APPSTREAM_ID PROJECT_VERSION TRELVANA_RELEASE_DATE TRELVANA_COPYRIGHT)
  if(NOT ${required})
    message(FATAL_ERROR "metainfo.cmake needs ${required}")
  endif()
endforeach()

function(trelvana_xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(TRELVANA_METAINFO_OPTIONAL "")
foreach(field homepage bugtracker)
  set(value "${TRELVANA_HOMEPAGE}")
  if(field STREQUAL bugtracker)
    set(value "${TRELVANA_BUGTRACKER_URL}")
  endif()
  if(value)
    trelvana_xml_escape(value "${value}")
    string(APPEND TRELVANA_METAINFO_OPTIONAL "\n  <url type=\"${field}\">${value}</url>")
  endif()
endforeach()
if(TRELVANA_SCREENSHOT_URL)
  trelvana_xml_escape(value "${TRELVANA_SCREENSHOT_URL}")
  string(APPEND TRELVANA_METAINFO_OPTIONAL "
  <screenshots>
    <screenshot type=\"default\">
      <caption>The calculator's window with a coil of 10 turns</caption>
      <image type=\"source\" width=\"283\" height=\"409\">${value}</image>
    </screenshot>
  </screenshots>")
endif()
# NEWS: entries headed "Trelvana VERSION (YYYY-MM-DD)" and a line of "=", the
# latest first; paragraphs and "* " lists separated by empty lines.
file(READ ${CMAKE_CURRENT_LIST_DIR}/../NEWS news)
if(NOT news MATCHES "^Trelvana ([^ \n]+) \\(([0-9-]+)\\)\n=+\n")
  message(FATAL_ERROR "NEWS does not begin with 'Trelvana VERSION (YYYY-MM-DD)' and a line of '='")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION OR NOT CMAKE_MATCH_2 STREQUAL TRELVANA_RELEASE_DATE)
  message(FATAL_ERROR "NEWS's latest entry is ${CMAKE_MATCH_1} of ${CMAKE_MATCH_2}; "
                      "the release is ${PROJECT_VERSION} of ${TRELVANA_RELEASE_DATE} (debian/changelog)")
endif()
string(REGEX REPLACE "^[^\n]*\n=+\n" "" news "${news}")
string(REGEX REPLACE "\n\nTrelvana [^\n]*\n=+\n.*$" "" news "${news}")
string(STRIP "${news}" news)
trelvana_xml_escape(news "${news}")
# Blocks as a CMake list: the text's own semicolons are kept aside meanwhile.
string(ASCII 31 sep)
string(ASCII 30 semicolon)
string(REPLACE ";" "${semicolon}" news "${news}")
string(REGEX REPLACE "\n\n+" "${sep}" news "${news}")
string(REPLACE "${sep}" ";" blocks "${news}")
set(TRELVANA_RELEASE_DESCRIPTION "")
foreach(block IN LISTS blocks)
  if(block MATCHES "^\\* ")
    string(REGEX REPLACE "^\\* " "" block "${block}")
    string(REPLACE "\n* " "${sep}" block "${block}")
    string(REGEX REPLACE "\n *" " " block "${block}")
    string(REPLACE "${sep}" "</li>\n          <li>" block "${block}")
    string(APPEND TRELVANA_RELEASE_DESCRIPTION "\n        <ul>\n          <li>${block}</li>\n        </ul>")
  else()
    string(REGEX REPLACE "\n *" " " block "${block}")
    string(APPEND TRELVANA_RELEASE_DESCRIPTION "\n        <p>${block}</p>")
  endif()
endforeach()
string(REPLACE "${semicolon}" ";" TRELVANA_RELEASE_DESCRIPTION "${TRELVANA_RELEASE_DESCRIPTION}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/trelvana.metainfo.xml.in ${TRELVANA_METAINFO_OUT} @ONLY)
