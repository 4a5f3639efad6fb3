# The hardening Debian builds its packages with, for every target of the
# package build: dpkg-buildflags with hardening=+all, that is Debian's
# defaults (fortify, stack protector, relro, PIE, format checks) and bind-now.
# Only the hardening flags are taken: the build type keeps its own
# optimisation and debug settings. The flags are asked for when configuring,
# so a later Debian's hardening comes with its dpkg-dev.
find_program(TRELVANA_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${TRELVANA_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # Optimisation, debug information and path mapping are the build type's.
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
  set(trelvana_hardening_${kind} ${flags})
endforeach()
add_compile_options(${trelvana_hardening_CPPFLAGS} ${trelvana_hardening_CXXFLAGS})
add_link_options(${trelvana_hardening_LDFLAGS})
# PIE, which Debian's compiler builds by default, stated for CMake too.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
message(STATUS "Hardening (dpkg-buildflags): ${trelvana_hardening_CPPFLAGS} ${trelvana_hardening_CXXFLAGS} "
               "${trelvana_hardening_LDFLAGS}")
