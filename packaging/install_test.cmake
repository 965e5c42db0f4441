# A prefix install works: "cmake --install BUILD --prefix PREFIX" puts
# PREFIX/bin/tolvex beside a tolvex.ini that names PREFIX/share/tolvex/tolvex.opn,
# and the installed program, run from an empty directory, finds both
# (TRANSCRIPT, run by RUNNER with PYTHON). The man page is installed too.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
foreach(file bin/tolvex bin/tolvex.ini share/tolvex/tolvex.opn
             share/tolvex/COPYING-openings.txt share/man/man6/tolvex.6)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${PREFIX}/${file}\n${output}")
  endif()
endforeach()
file(STRINGS "${PREFIX}/bin/tolvex.ini" book REGEX "^BookFile=")
if(NOT book STREQUAL "BookFile=${PREFIX}/share/tolvex/tolvex.opn")
  message(FATAL_ERROR "${PREFIX}/bin/tolvex.ini names the wrong book: ${book}")
endif()
execute_process(COMMAND "${PYTHON}" "${RUNNER}" "${PREFIX}/bin/tolvex" "${TRANSCRIPT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed tolvex failed its transcript")
endif()
file(REMOVE_RECURSE "${PREFIX}")
