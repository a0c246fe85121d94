# Each library has an include root of its own that holds only its folder, so
# that a target sees the headers of exactly the libraries it links (and its
# own): a file that includes a header of a library its target does not link
# fails to compile.  The roots are made at configure time in the build
# folder, as symbolic links to the source folders, so headers keep their
# usual paths (#include "platform/gdi/gdi.h") and a new header needs no step.
#
#   drovane_include_root(TARGET PUBLIC|PRIVATE|INTERFACE FOLDER...)
function(drovane_include_root target scope)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(REMOVE ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
