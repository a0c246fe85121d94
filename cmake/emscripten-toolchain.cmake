# The web preset's toolchain: emscripten's own CMake toolchain file, from the
# emscripten SDK that the EMSDK environment names (emsdk_env.sh sets it)
# where there is one, else from Debian's emscripten package.
if(DEFINED ENV{EMSDK} AND EXISTS "$ENV{EMSDK}/upstream/emscripten/cmake/Modules/Platform/Emscripten.cmake")
  include("$ENV{EMSDK}/upstream/emscripten/cmake/Modules/Platform/Emscripten.cmake")
elseif(EXISTS /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
  include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
else()
  message(FATAL_ERROR "No emscripten: neither an EMSDK environment (source emsdk_env.sh) "
                      "nor Debian's emscripten package (./web --build installs it).")
endif()
