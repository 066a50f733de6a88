# Compiler settings and the helpers every subsystem's CMakeLists uses.

add_compile_options(-Wall -Wextra)
if(QM_WERROR)
  add_compile_options(-Werror)
endif()
# After the build type's -g, so this level wins.
if(QM_LINE_TABLES_ONLY)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-gline-tables-only)
  else()
    add_compile_options(-g1)
  endif()
endif()

if(QM_NATIVE)
  set(QM_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  # Optimised a little, as the sanitizers recommend: the fuzz targets run several
  # times as many inputs, and the flood tests finish in seconds.
  add_compile_options(${QM_SANITIZE} -O1)
  add_link_options(${QM_SANITIZE})
  # LLVM's linker (scripts/setup.sh installs it) links the sanitized tests and
  # fuzz targets several times faster than GNU ld. Debian's mingw GCC has its
  # linker built in and ignores -fuse-ld, so the Windows build keeps GNU ld.
  find_program(QM_LLD ld.lld)
  if(NOT QM_LLD)
    message(FATAL_ERROR "ld.lld is missing: run scripts/setup.sh")
  endif()
  add_link_options(-fuse-ld=lld)
else()
  # Unicode Win32 names, no min/max macros, Windows 7 APIs and up.
  add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)
  # The runtime is linked in, so the programs and tests run under Wine with no extra DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# qm_fuzz_coverage(<target>): coverage feedback for the fuzz targets in a
# library they link. Only there: the tests and GoogleTest have no use for it,
# and it makes their compilation a quarter slower.
function(qm_fuzz_coverage target)
  if(QM_NATIVE AND QM_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link
      -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/tests/fuzz/coverage_ignorelist.txt)
  endif()
endfunction()

# qm_windows_pch(<target>): the Windows headers that most of the Windows
# sources start with, parsed once per build folder (qm_windows_pch_host makes
# it) instead of once per source. No C++ library header: mingw's GCC, given one
# precompiled, reports its own false array-bounds warnings inside it.
if(NOT QM_NATIVE)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/qm_windows_pch.cpp CONTENT "")
  add_library(qm_windows_pch_host OBJECT ${CMAKE_BINARY_DIR}/qm_windows_pch.cpp)
  target_precompile_headers(qm_windows_pch_host PRIVATE <windows.h> <commctrl.h>)
endif()
function(qm_windows_pch target)
  if(NOT QM_NATIVE)
    target_precompile_headers(${target} REUSE_FROM qm_windows_pch_host)
  endif()
endfunction()

# qm_library(<name> [PORTABLE <sources>...] [WINDOWS <sources>...] [LIBS <targets>...])
# A subsystem library. PORTABLE sources include no Windows header and are also built natively.
function(qm_library name)
  cmake_parse_arguments(ARG "" "" "PORTABLE;WINDOWS;LIBS" ${ARGN})
  set(sources ${ARG_PORTABLE})
  if(NOT QM_NATIVE)
    list(APPEND sources ${ARG_WINDOWS})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    qm_fuzz_coverage(${name})
    if(ARG_WINDOWS)
      qm_windows_pch(${name})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# qm_test(<name> [PORTABLE] SOURCES <files>... [LIBS <targets>...] [TIMEOUT <seconds>])
# One test executable, one ctest entry. PORTABLE tests also run in the native build.
function(qm_test name)
  cmake_parse_arguments(ARG "PORTABLE" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(QM_NATIVE AND NOT ARG_PORTABLE)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qm_gtest_main)
  if(QM_NATIVE)
    target_precompile_headers(${name} REUSE_FROM qm_test_pch)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# qm_resource_script(<target> <script>)
# Compiles a resource script (a path below the source root) into the target.
# The build fails on any windres warning and on a string id given twice, the two
# ways windres silently drops one of two resources that take one id.
function(qm_resource_script target script)
  get_filename_component(name ${script} NAME_WE)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}_res.obj)
  file(RELATIVE_PATH object_in_build ${CMAKE_BINARY_DIR} ${object})
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_COMMAND}
            -DWINDRES=${CMAKE_RC_COMPILER} -DPREPROCESSOR=${CMAKE_C_COMPILER}
            -DSCRIPT=${PROJECT_SOURCE_DIR}/${script} -DOUTPUT=${object}
            -DDEPFILE=${object}.d -DDEPFILE_TARGET=${object_in_build} -DINCLUDE_DIR=${PROJECT_SOURCE_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/strict_windres.cmake
    MAIN_DEPENDENCY ${PROJECT_SOURCE_DIR}/${script}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/strict_windres.cmake
    DEPFILE ${object}.d
    COMMENT "Compiling the resources of ${script}"
    VERBATIM)
  target_sources(${target} PRIVATE ${object})
endfunction()

# qm_separate_debug_info(<target>): the shipped module without its debugging
# information, which moves into <file>.debug beside it; the module names that
# file (a GNU debug link), so debuggers and profilers still find its symbols.
# Wine maps every section of a module, so information kept inside would cost
# the running program tens of MiB.
function(qm_separate_debug_info target)
  if(QM_NATIVE OR NOT CMAKE_OBJCOPY)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug "$<TARGET_FILE_NAME:${target}>" "$<TARGET_FILE_NAME:${target}>.debug"
    COMMAND ${CMAKE_OBJCOPY} --strip-all "--add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug"
            "$<TARGET_FILE_NAME:${target}>"
    WORKING_DIRECTORY "$<TARGET_FILE_DIR:${target}>"
    VERBATIM)
endfunction()
