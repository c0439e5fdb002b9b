# tw_core_module(NAME SOURCES files... [DEPS targets...]): the portable part of
# a folder, built for both editions; tw_module of the same folder leaves these
# files out, so the folder's Qt target links the core target instead.
function(tw_core_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  list(TRANSFORM M_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  set_property(DIRECTORY APPEND PROPERTY TW_CORE_SOURCES ${M_SOURCES})
endfunction()

# tw_module(NAME DEPS...): one static library from every .cpp/.h in the calling
# folder but those of its core module.
function(tw_module name)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  get_directory_property(_core TW_CORE_SOURCES)
  if(_core)
    list(REMOVE_ITEM _src ${_core})
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# tw_test(NAME SOURCES ... LIBS ...): one GoogleTest executable run by CTest.
# Suites that need a QApplication provide their own main() and link GTest::gtest.
function(tw_test name)
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${T_LIBS})
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "TW_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "TW_BINARY_DIR=${CMAKE_BINARY_DIR}")
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp second_deadlock_stack=1")
  set_property(TEST ${name} PROPERTY TIMEOUT 600)
  if(T_LABELS)
    set_property(TEST ${name} PROPERTY LABELS ${T_LABELS})
  endif()
endfunction()
