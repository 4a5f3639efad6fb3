# Writes the AppStream metadata from trelvana.metainfo.xml.in, with the
# optional addresses (home page, bug tracker, screenshot) only where they are
# set. Included by CMakeLists.txt; the package checks also run it alone, to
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
configure_file(${CMAKE_CURRENT_LIST_DIR}/trelvana.metainfo.xml.in ${TRELVANA_METAINFO_OUT} @ONLY)
