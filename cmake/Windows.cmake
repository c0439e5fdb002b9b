# The Windows edition's build settings, taken when CMake cross-compiles for
# Windows (cmake/toolchains/mingw-w64-*.cmake). There is no Qt or libcurl here:
# the edition's backends are the system's own services; the hashes come from
# libgcrypt's static archives, the same code as on Linux.
if(NOT TW_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TW_SANITIZE applies to the Linux edition only; the MinGW-w64 build has no sanitizers.")
endif()

# Wide-character Win32 calls by default; Windows 7 is the oldest system the
# edition starts on, so newer calls must be looked up at run time. Without
# winsock.h in windows.h, winsock2.h can follow it in any order.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)

# find_library and pkg-config's imported targets take the static archive
# (libgcrypt.a), never a DLL's import library (libgcrypt.dll.a): no DLL may
# have to travel with the executable.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# CTest runs the cross-built tests under wine64, all in one prefix of this
# build tree, made by the first test that starts.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/wine/run.sh ${CMAKE_BINARY_DIR}/wineprefix)
endif()
