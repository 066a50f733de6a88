# What scripts/run.sh builds, the target "program", run as
#   cmake -DNINJA=<ninja> -DBUILD_DIR=<build/win> -DSOURCE_DIR=<root> -P program_target_check.cmake
# It brings everything the program runs with beside it in app/, and nothing
# under tests/ or bench/: a newcomer's first run waits for the program alone.
cmake_minimum_required(VERSION 3.25)

# Every file and step the target's build goes through, one node of the graph each.
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t graph program
                OUTPUT_VARIABLE graph ERROR_VARIABLE errors RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ninja could not draw the graph of the target program: ${errors}")
endif()
string(REGEX MATCHALL "label=\"[^\"]*\"" labels "${graph}")

set(nodes "")
set(stray "")
foreach(label IN LISTS labels)
  string(REGEX REPLACE "^label=\"(.*)\"$" "\\1" node "${label}")
  # Source files come with the whole path, build files relative to the build.
  string(FIND "${node}" "${SOURCE_DIR}/" at)
  if(at EQUAL 0)
    string(LENGTH "${SOURCE_DIR}/" skip)
    string(SUBSTRING "${node}" ${skip} -1 node)
  endif()
  list(APPEND nodes "${node}")
  if(node MATCHES "^(tests|bench)/")
    list(APPEND stray "${node}")
  endif()
endforeach()

if(stray)
  list(LENGTH stray count)
  list(SUBLIST stray 0 10 first)
  list(JOIN first "\n  " first)
  message(FATAL_ERROR "the program's target pulls in ${count} files of the tests or benchmarks, such as\n  ${first}")
endif()
foreach(needed app/Quillmere.exe app/Vellix.dll app/lang_en_us.dll app/macros.xml)
  if(NOT needed IN_LIST nodes)
    message(FATAL_ERROR "the program's target does not build ${needed}")
  endif()
endforeach()
if(NOT EXISTS "${BUILD_DIR}/app/servers.dat")
  message(FATAL_ERROR "app/servers.dat is missing from the build")
endif()
