# The icon in one size, rendered from its shapes (packaging/icons/trelvana.svg)
# with rsvg-convert at build time: the window's taskbar sizes and the
# package's icons are made by this one rule.
#   trelvana_render_icon(<size> <output.png>)
function(trelvana_render_icon size png)
  find_program(TRELVANA_RSVG_CONVERT rsvg-convert)
  if(NOT TRELVANA_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert not found: the icon's sizes are rendered with it "
                        "(scripts/install-deps.sh run installs librsvg2-bin)")
  endif()
  set(svg ${PROJECT_SOURCE_DIR}/packaging/icons/trelvana.svg)
  get_filename_component(dir ${png} DIRECTORY)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${TRELVANA_RSVG_CONVERT} --width=${size} --height=${size} --format=png --output=${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rendering the ${size} x ${size} icon")
endfunction()
