# drovane_font_subset(OUTPUT): a build step that writes OUTPUT, face 0 of
# DROVANE_EMBEDDED_FONT_FILE (WenQuanYi Zen Hei) cut down by fonttools'
# subsetter to the characters the program can draw
# (tools/web/program_characters.py reads them from the program's texts).
# Hinting and every metrics table stay, so the glyphs render as from the
# whole collection; the bitmap tables that FreeType's outline loading
# ignores go.  Also sets DROVANE_FONT_CHARACTERS, the characters' file.
find_program(PYFTSUBSET_EXECUTABLE pyftsubset)
find_program(DROVANE_PYTHON3 python3)
set(DROVANE_EMBEDDED_FONT_FILE /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc CACHE FILEPATH
    "The font collection whose face 0 the embedded face is cut from")

function(drovane_font_subset output)
  if(NOT PYFTSUBSET_EXECUTABLE)
    message(FATAL_ERROR "pyftsubset not found: install fonttools")
  endif()
  if(NOT EXISTS ${DROVANE_EMBEDDED_FONT_FILE})
    message(FATAL_ERROR "No ${DROVANE_EMBEDDED_FONT_FILE}: install fonts-wqy-zenhei")
  endif()
  set(chars ${PROJECT_BINARY_DIR}/font/program_characters.txt)
  set(script ${PROJECT_SOURCE_DIR}/tools/web/program_characters.py)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       LIST_DIRECTORIES false
       ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h
       ${PROJECT_SOURCE_DIR}/game/*.cpp ${PROJECT_SOURCE_DIR}/game/*.h
       ${PROJECT_SOURCE_DIR}/render/*.cpp ${PROJECT_SOURCE_DIR}/render/*.h
       ${PROJECT_SOURCE_DIR}/res/*.cpp ${PROJECT_SOURCE_DIR}/res/*.h
       ${PROJECT_SOURCE_DIR}/replay/*.cpp ${PROJECT_SOURCE_DIR}/replay/*.h
       ${PROJECT_SOURCE_DIR}/platform/win/*.cpp ${PROJECT_SOURCE_DIR}/platform/win/*.h
       ${PROJECT_SOURCE_DIR}/platform/gdi/*.cpp ${PROJECT_SOURCE_DIR}/platform/gdi/*.h)
  if(NOT TARGET drovane_program_characters)
    add_custom_command(
      OUTPUT ${chars}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/font
      COMMAND ${DROVANE_PYTHON3} ${script} ${PROJECT_SOURCE_DIR} > ${chars}
      DEPENDS ${script} ${PROJECT_SOURCE_DIR}/tools/texts.py ${sources}
      COMMENT "Listing the program's characters"
      VERBATIM)
    add_custom_target(drovane_program_characters DEPENDS ${chars})
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${PYFTSUBSET_EXECUTABLE} ${DROVANE_EMBEDDED_FONT_FILE} --font-number=0
            --text-file=${chars} --drop-tables+=BDF,FFTM,EBDT,EBLC,EBSC
            --output-file=${output}
    DEPENDS ${chars} ${DROVANE_EMBEDDED_FONT_FILE}
    COMMENT "Cutting the program's characters out of WenQuanYi Zen Hei"
    VERBATIM)
  set(DROVANE_FONT_CHARACTERS ${chars} PARENT_SCOPE)
endfunction()
