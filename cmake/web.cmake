# The browser build's settings, included by the top CMakeLists.txt when the
# compiler is emscripten (the web preset).
#
# The C libraries come from tools/web-deps.sh, which builds them into
# DROVANE_WEB_DEPS (build-web/deps/prefix by default); their pkg-config files
# are the only ones read, so nothing of the system's native libraries can
# leak into the WebAssembly link.
set(DROVANE_WEB_DEPS ${PROJECT_BINARY_DIR}/deps/prefix CACHE PATH
    "Where tools/web-deps.sh installed FreeType, libpng and zlib for WebAssembly")
if(NOT EXISTS ${DROVANE_WEB_DEPS}/lib/pkgconfig/freetype2.pc)
  message(FATAL_ERROR "No FreeType for WebAssembly in ${DROVANE_WEB_DEPS}: run "
                      "tools/web-deps.sh (./web --build does it).")
endif()
set(ENV{PKG_CONFIG_LIBDIR} ${DROVANE_WEB_DEPS}/lib/pkgconfig)
# A cross build looks for libraries only below its roots: the deps are one.
list(APPEND CMAKE_FIND_ROOT_PATH ${DROVANE_WEB_DEPS})
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_USE_CMAKE_PREFIX_PATH OFF)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2 zlib)
# libpng with the zlib it needs, both static.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng zlib)

# The tests and benchmarks are the native build's: they run the browser
# build's drovane-sim under Node from there.
set(DROVANE_BUILD_TESTS OFF CACHE BOOL "" FORCE)

# Node runs the headless programs: the file system is the host's (NODERAWFS),
# memory grows as it must, and no exception crosses the boundary unseen.
set(DROVANE_WEB_NODE_LINK_OPTIONS -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    -sENVIRONMENT=node)

# WebAssembly's bulk memory, which every current browser and Node have:
# with it a memcpy is one instruction; without it the C library hands every
# copy of 512 bytes or more to JavaScript, and the frame's fill (a row copied
# row after row) took 2.6 times its native time.  (128-bit SIMD was tried as
# well and made nothing faster.)
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)

# C++ exceptions can be caught (emscripten's default ends the program at the
# first throw): the script's runner throws its errors, and a replay with an
# error must be reported.  Only the code that throws and catches is compiled
# for it (app/CMakeLists.txt names it): catching goes through JavaScript
# frames, which the page's asynchronous wait cannot unwind.
add_link_options(-sDISABLE_EXCEPTION_CATCHING=0)
set(DROVANE_WEB_CATCH -sDISABLE_EXCEPTION_CATCHING=0)
