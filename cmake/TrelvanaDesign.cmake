# The window's design (app/ui/Unit1.ui) as every front-end and test reads it:
# app/ui/design.py writes it once per build as a C++ header
# (trelvana/design_table.h, target trelvana_design) and as JSON
# (TRELVANA_DESIGN_JSON, for the page's tests).
find_program(TRELVANA_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(TRELVANA_DESIGN_UI ${PROJECT_SOURCE_DIR}/app/ui/Unit1.ui)
set(TRELVANA_DESIGN_READER ${PROJECT_SOURCE_DIR}/app/ui/design.py)
set(trelvana_design_dir ${PROJECT_BINARY_DIR}/design)
set(TRELVANA_DESIGN_JSON ${trelvana_design_dir}/design.json)
set(trelvana_hands_h ${PROJECT_SOURCE_DIR}/core/include/trelvana/hands.h)
add_custom_command(
  OUTPUT ${trelvana_design_dir}/trelvana/design_table.h ${TRELVANA_DESIGN_JSON}
  COMMAND ${TRELVANA_PYTHON3} ${TRELVANA_DESIGN_READER} header ${TRELVANA_DESIGN_UI} ${trelvana_hands_h}
          ${trelvana_design_dir}/trelvana/design_table.h
  COMMAND ${TRELVANA_PYTHON3} ${TRELVANA_DESIGN_READER} json ${TRELVANA_DESIGN_UI} ${trelvana_hands_h}
          ${TRELVANA_DESIGN_JSON}
  DEPENDS ${TRELVANA_DESIGN_READER} ${TRELVANA_DESIGN_UI} ${trelvana_hands_h}
  COMMENT "Reading the design (Unit1.ui)")
add_custom_target(trelvana_design_files DEPENDS ${trelvana_design_dir}/trelvana/design_table.h ${TRELVANA_DESIGN_JSON})
add_library(trelvana_design INTERFACE)
target_include_directories(trelvana_design INTERFACE ${trelvana_design_dir})
add_dependencies(trelvana_design trelvana_design_files)
