# Shared by the MinGW-w64 toolchain files, which set TW_MINGW_TRIPLET and
# CMAKE_SYSTEM_PROCESSOR first. The posix thread model is the one whose
# libstdc++ has std::thread, std::mutex and std::condition_variable.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TW_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TW_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TW_MINGW_TRIPLET}-windres)
# The wrapper from mingw-w64-tools reads only the target's .pc files.
set(PKG_CONFIG_EXECUTABLE ${TW_MINGW_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config of the Windows target")

# Headers, libraries and packages come from the target's tree only, so nothing
# built for the Linux host can slip into a Windows executable; programs run
# during the build are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${TW_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: the C++ runtime, libgcc, winpthread and every
# library linked in, no DLL beside it. (CMake's Windows platform files set the
# library suffixes after this file, so cmake/Windows.cmake makes find_library
# take the static archives.)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
