# Compiles one resource script and fails on what windres lets pass: any warning
# (two scripts taking one id of a menu, dialog, icon ... : windres keeps one and
# warns "duplicate value") and a string id given twice (windres keeps one without
# a word). Run by qm_resource_script with cmake -P and these variables:
#   WINDRES, PREPROCESSOR (the C compiler), SCRIPT, OUTPUT (a COFF object),
#   DEPFILE and DEPFILE_TARGET (the dependency file for the build tool), INCLUDE_DIR.

execute_process(
  COMMAND ${WINDRES} -I ${INCLUDE_DIR}
          --preprocessor-arg=-MD --preprocessor-arg=-MF --preprocessor-arg=${DEPFILE}
          --preprocessor-arg=-MT --preprocessor-arg=${DEPFILE_TARGET}
          -O coff -i ${SCRIPT} -o ${OUTPUT}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "" OR NOT output STREQUAL "")
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "windres on ${SCRIPT} must pass without a word:\n${output}${errors}")
endif()

execute_process(
  COMMAND ${PREPROCESSOR} -E -xc -DRC_INVOKED -I ${INCLUDE_DIR} ${SCRIPT}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE text
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "cannot preprocess ${SCRIPT}:\n${errors}")
endif()

# One list item per line: the characters CMake lists treat specially go first.
string(REPLACE ";" "," text "${text}")
string(REPLACE "[" "(" text "${text}")
string(REPLACE "]" ")" text "${text}")
string(REPLACE "\\" "/" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(file "")
set(state outside)   # outside, header (STRINGTABLE seen), inside (after BEGIN)
set(duplicates "")
foreach(line IN LISTS lines)
  if(line MATCHES "^# [0-9]+ \"([^\"]*)\"")
    set(file "${CMAKE_MATCH_1}")
  elseif(state STREQUAL "outside")
    if(line MATCHES "^[ \t]*STRINGTABLE")
      set(state header)
    endif()
  elseif(state STREQUAL "header")
    if(line MATCHES "^[ \t]*(BEGIN|{)")
      set(state inside)
    endif()
  elseif(line MATCHES "^[ \t]*(END|})[ \t]*$")
    set(state outside)
  elseif(line MATCHES "^[ \t]*(0[xX][0-9a-fA-F]+|[0-9]+)[ \t]*,?[ \t]*(L?\")")
    math(EXPR id "${CMAKE_MATCH_1}")
    if(DEFINED seen_${id})
      string(APPEND duplicates "  string ${id}: ${seen_${id}} and ${file}\n")
    else()
      set(seen_${id} "${file}")
    endif()
  endif()
endforeach()
if(NOT duplicates STREQUAL "")
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${SCRIPT} gives a string id twice (windres would keep one):\n${duplicates}")
endif()
