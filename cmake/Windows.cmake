# The Windows edition's build settings, taken when CMake cross-compiles for
# Windows (cmake/toolchains/mingw-w64-*.cmake). There is no Qt or libcurl here:
# the edition's backends are the system's own services; the hashes come from
# a static libgcrypt, the same code as on Linux.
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

# libgcrypt: the archive scripts/setup.sh builds with only the algorithms the
# program calls, under the key it files it by (the Debian version of the
# Windows libgcrypt and the options' digest). Debian's own archive would link
# every algorithm it has.
execute_process(COMMAND dpkg-query -W "-f=\${source:Version}" libgcrypt-mingw-w64-dev
  OUTPUT_VARIABLE _tw_gcrypt_version RESULT_VARIABLE failed)
file(SHA256 ${CMAKE_SOURCE_DIR}/cmake/gcrypt-windows.conf _tw_gcrypt_digest)
string(SUBSTRING "${_tw_gcrypt_digest}" 0 12 _tw_gcrypt_digest)
set(TW_GCRYPT_PREFIX /var/cache/tillwright/libgcrypt-${_tw_gcrypt_version}-${_tw_gcrypt_digest}/${TW_MINGW_TRIPLET})
if(failed OR NOT EXISTS ${TW_GCRYPT_PREFIX}/DONE)
  message(FATAL_ERROR "No reduced libgcrypt at ${TW_GCRYPT_PREFIX}: run scripts/setup.sh")
endif()

# CTest runs the cross-built tests under wine64, all in one prefix of this
# build tree, made by the first test that starts.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/wine/run.sh ${CMAKE_BINARY_DIR}/wineprefix)
endif()

# tw_delay_import(TARGET LIBRARY DLL): an imported target that links LIBRARY's
# functions so that DLL is loaded on the first call of one of them, not when
# the program starts. WinInet and the socket library serve no window: loaded
# with the program, they and the DLLs they bring cost about a tenth of the
# time to the first window under Wine. The archive is made at configure time
# from the names in the system's import library; the MinGW-w64 runtime
# supplies the helper (__delayLoadHelper2) that binds a name on its first call.
function(tw_delay_import target library dll)
  find_library(TW_IMPORT_LIBRARY_${library} NAMES ${library} REQUIRED)
  execute_process(COMMAND ${CMAKE_NM} ${TW_IMPORT_LIBRARY_${library}} OUTPUT_VARIABLE symbols
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CMAKE_NM} cannot list ${TW_IMPORT_LIBRARY_${library}}")
  endif()
  # 32-bit C names carry a leading underscore, and stdcall ones their
  # argument size (@N), which the DLL's own export names drop (--kill-at).
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(prefix "__imp__")
    set(machine i386)
    set(kill_at --kill-at)
  else()
    set(prefix "__imp_")
    set(machine i386:x86-64)
    set(kill_at)
  endif()
  string(REGEX MATCHALL " I ${prefix}[A-Za-z0-9_@?$]+" entries "${symbols}")
  set(def "LIBRARY ${dll}\nEXPORTS\n")
  foreach(entry IN LISTS entries)
    string(REPLACE " I ${prefix}" "" name "${entry}")
    string(APPEND def "${name}\n")
  endforeach()
  list(LENGTH entries count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${TW_IMPORT_LIBRARY_${library}} names no function of ${dll}")
  endif()
  set(dir ${CMAKE_BINARY_DIR}/delay-imports)
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/${library}.def "${def}")
  execute_process(COMMAND ${CMAKE_DLLTOOL} --machine ${machine} ${kill_at} --input-def ${dir}/${library}.def
    --dllname ${dll} --output-delaylib ${dir}/lib${library}_delay.a RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CMAKE_DLLTOOL} cannot make the delay-load archive of ${dll}")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${dir}/lib${library}_delay.a)
endfunction()

tw_delay_import(tw_delayed_wininet wininet WININET.dll)
tw_delay_import(tw_delayed_ws2_32 ws2_32 WS2_32.dll)

# The rest of the system DLLs the program calls are not KnownDLLs either: in
# the import table, the loader would look for them beside the program first,
# before any code of ours runs, and a setup in Downloads runs elevated beside
# whatever landed there. Bound on their first call instead, after the program
# has narrowed the search to System32 (platform/win32/DllSearch.h). The
# targets carry the libraries' own names, so every `version`, `msimg32`,
# `uxtheme` and `comctl32` in a link line takes the delay-load archive.
# comctl32 itself comes from the manifest's side-by-side assembly, but the
# DLLs it imports (UxTheme among them) are searched for like any other when
# it loads: loaded with the program, beside the program first.
tw_delay_import(version version VERSION.dll)
tw_delay_import(msimg32 msimg32 MSIMG32.dll)
tw_delay_import(uxtheme uxtheme UxTheme.dll)
tw_delay_import(comctl32 comctl32 COMCTL32.dll)
# KnownDLLs, safe in the import table, but needed only to open an address,
# start the installed application or read a reseller's block: loaded with the
# program, shell32 and the DLLs it brings stood before every first window
# under Wine.
tw_delay_import(shell32 shell32 SHELL32.dll)
tw_delay_import(oleaut32 oleaut32 OLEAUT32.dll)
tw_delay_import(shlwapi shlwapi SHLWAPI.dll)

# What a shop downloads must stay small (2 MiB a program at most, checked by
# scripts/check_release_size.sh): the release builds are optimised for size,
# and every function and datum gets a section of its own so that the linker
# drops those nothing reaches. The C++ runtime's archives are linked as they
# come, so within them only whole objects drop; libgcrypt's is built by
# scripts/setup.sh with a section per function as well.
# Link-time optimisation is left out: GCC 12 of MinGW-w64 stops with an
# internal error in the link of this program. The suites' debug builds keep
# their plain settings.
set(_tw_small $<CONFIG:Release,MinSizeRel>)
add_compile_options($<${_tw_small}:-Os> $<${_tw_small}:-ffunction-sections> $<${_tw_small}:-fdata-sections>)
add_link_options($<${_tw_small}:-Wl,--gc-sections>)
