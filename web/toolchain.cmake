# The web build's toolchain: Debian's emscripten. Its tools run JavaScript
# under the `node` on the PATH and need the node modules Debian ships
# (acorn, for one), which a `node` not built by Debian does not look for.
# The variable is set here for configuring and on every compile and link
# for building, so that any way of starting the build finds them.
set(DEPKEEP_NODE_PATH "/usr/share/nodejs")
set(ENV{NODE_PATH} "${DEPKEEP_NODE_PATH}")

find_file(DEPKEEP_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
  PATHS "$ENV{EMSCRIPTEN_ROOT}/cmake/Modules/Platform" /usr/share/emscripten/cmake/Modules/Platform
  NO_DEFAULT_PATH)
if(NOT DEPKEEP_EMSCRIPTEN_TOOLCHAIN)
  message(FATAL_ERROR "emscripten not found: apt-get install emscripten")
endif()
include("${DEPKEEP_EMSCRIPTEN_TOOLCHAIN}")

set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${DEPKEEP_NODE_PATH}")
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${DEPKEEP_NODE_PATH}")

# RapidJSON is header-only and lives in /usr/include, which emscripten's
# sysroot does not search; adding all of /usr/include would bring the
# host's C library headers too, so the build sees RapidJSON's folder alone,
# through a folder of its own.
if(NOT RAPIDJSON_INCLUDE_DIR AND EXISTS /usr/include/rapidjson/writer.h)
  set(DEPKEEP_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-include")
  file(MAKE_DIRECTORY "${DEPKEEP_HOST_HEADERS}")
  file(CREATE_LINK /usr/include/rapidjson "${DEPKEEP_HOST_HEADERS}/rapidjson" SYMBOLIC)
  set(RAPIDJSON_INCLUDE_DIR "${DEPKEEP_HOST_HEADERS}" CACHE PATH "RapidJSON's headers, apart from the host's")
endif()
