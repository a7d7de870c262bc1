# Helpers shared by every directory of the build.
#
# Our libraries register classes from static initialisers, so every one of them is linked
# whole (an object file nobody references would otherwise be dropped with its registration).
#
# kiv_add_library(<name> <sources...> [DEPS <kiv libs...>] [SYSLIBS <win32 libs...>])
#   A static library whose directory is its public include directory.
# kiv_add_executable(<name> <sources...> [LIBS <kiv libs...>] [SYSLIBS ...] [GUI])
# kiv_add_gtest(<name> SOURCES <files...> [LIBS <kiv libs...>] [SYSLIBS ...] [TIMEOUT <s>])
#   A GoogleTest console executable run by CTest under Wine; every test case is a CTest test,
#   run in a fresh Wine prefix of its own (scripts/wine-run.sh). Resource scripts (.rc) may be
#   listed among the sources. TIMEOUT (default 120 s) limits each case; the wrapper ends the
#   case's Wine processes 10 s before CTest would give up on it.

# A resource script is rebuilt when a file it names (a form, bitmap or icon) changes.
function(_kiv_rc_depends)
  foreach(src ${ARGN})
    if(src MATCHES "\\.rc$")
      get_filename_component(rc "${src}" ABSOLUTE)
      get_filename_component(dir "${rc}" DIRECTORY)
      file(STRINGS "${rc}" lines REGEX "\"[^\"]+\\.(dfm|bmp|ico|rc)\"")
      set(deps "")
      foreach(line ${lines})
        string(REGEX MATCHALL "\"[^\"]+\\.(dfm|bmp|ico|rc)\"" names "${line}")
        foreach(n ${names})
          string(REPLACE "\"" "" n "${n}")
          string(REPLACE "\\\\" "/" n "${n}")
          if(NOT IS_ABSOLUTE "${n}")
            set(n "${dir}/${n}")
          endif()
          list(APPEND deps "${n}")
        endforeach()
      endforeach()
      if(deps)
        set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${deps}")
      endif()
    endif()
  endforeach()
endfunction()

function(_kiv_link target scope)
  foreach(lib ${ARGN})
    target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

function(kiv_add_library name)
  cmake_parse_arguments(K "" "" "DEPS;SYSLIBS" ${ARGN})
  add_library(${name} STATIC ${K_UNPARSED_ARGUMENTS})
  _kiv_rc_depends(${K_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  _kiv_link(${name} PUBLIC ${K_DEPS})
  if(K_SYSLIBS)
    target_link_libraries(${name} PUBLIC ${K_SYSLIBS})
  endif()
endfunction()

function(kiv_add_executable name)
  cmake_parse_arguments(K "GUI" "" "LIBS;SYSLIBS" ${ARGN})
  if(K_GUI)
    add_executable(${name} WIN32 ${K_UNPARSED_ARGUMENTS})
  else()
    add_executable(${name} ${K_UNPARSED_ARGUMENTS})
  endif()
  _kiv_rc_depends(${K_UNPARSED_ARGUMENTS})
  _kiv_link(${name} PRIVATE ${K_LIBS})
  if(K_SYSLIBS)
    target_link_libraries(${name} PRIVATE ${K_SYSLIBS})
  endif()
endfunction()

function(kiv_add_gtest name)
  cmake_parse_arguments(K "" "TIMEOUT" "SOURCES;LIBS;SYSLIBS" ${ARGN})
  if(NOT K_TIMEOUT)
    set(K_TIMEOUT 120)
  endif()
  math(EXPR wine_timeout "${K_TIMEOUT} - 10")
  if(wine_timeout LESS 5)
    set(wine_timeout 5)
  endif()
  add_executable(${name} ${K_SOURCES})
  _kiv_rc_depends(${K_SOURCES})
  _kiv_link(${name} PRIVATE ${K_LIBS})
  target_link_libraries(${name} PRIVATE ${K_SYSLIBS} kiv_gtest_main)
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${K_TIMEOUT} ENVIRONMENT KIV_TEST_TIMEOUT=${wine_timeout})
endfunction()
