# check_fails.cmake: runs the transcript harness on a transcript that must
# fail and checks that it does fail, and for the reason the transcript names:
#   # status: N        the harness's exit status (1: the run failed, 2: the
#                      transcript could not be read)
#   # fault: REGEX     a line of the harness's report; one or more
#   # program: NAME    optional: a stand-in program in this folder runs
#                      instead of the engine
# cmake -DPYTHON=... -DHARNESS=... -DBINARY=... -DTRANSCRIPT=... -P check_fails.cmake
get_filename_component(dir ${TRANSCRIPT} DIRECTORY)
file(STRINGS ${TRANSCRIPT} program REGEX "^# program: ")
if(program)
  string(REGEX REPLACE "^# program: " "" program "${program}")
  set(BINARY ${dir}/${program})
endif()
file(STRINGS ${TRANSCRIPT} status REGEX "^# status: ")
string(REGEX REPLACE "^# status: " "" status "${status}")
file(STRINGS ${TRANSCRIPT} faults REGEX "^# fault: ")
if(NOT status MATCHES "^[0-9]+$" OR NOT faults)
  message(FATAL_ERROR "${TRANSCRIPT}: needs one \"# status: N\" line and \"# fault: REGEX\" lines")
endif()

execute_process(COMMAND ${PYTHON} ${HARNESS} ${BINARY} ${TRANSCRIPT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL status)
  message(FATAL_ERROR "the harness ended with status ${rc}, expected ${status}:\n${out}${err}")
endif()
foreach(fault IN LISTS faults)
  string(REGEX REPLACE "^# fault: " "" fault "${fault}")
  if(NOT out MATCHES "${fault}")
    message(FATAL_ERROR "the harness did not report /${fault}/:\n${out}${err}")
  endif()
endforeach()
message(STATUS "the harness failed as it must (status ${rc}):\n${out}")
