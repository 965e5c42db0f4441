# check_layers.cmake: the include rules between the source folders.
#   cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
# Fails (FATAL_ERROR) on the first rule broken; prints every offending line.
#
# The folders are layers, lowest first: platform, position, eval, then the
# engine proper (search, book, engine_thread, which call each other), then
# the front end. A folder includes only its own headers and those of the
# layers below it. The one exception is the protocol layer's header,
# frontend/prot_i.h: it is the boundary through which the engine reaches the
# front end (output channel, senders, assertion, tokenizer, start-up entry),
# and it includes nothing of the project itself.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR is not set")
endif()

set(allowed_platform platform)
set(allowed_position platform position)
set(allowed_eval platform position eval)
set(allowed_search platform position eval search book engine_thread)
set(allowed_book ${allowed_search})
set(allowed_engine_thread ${allowed_search})
set(boundary "frontend/prot_i.h")

set(faults "")
foreach(folder platform position eval search book engine_thread)
  file(GLOB files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
      if(header STREQUAL boundary AND NOT folder STREQUAL "platform")
        continue()
      endif()
      string(REGEX MATCH "^[^/]*" top "${header}")
      list(FIND allowed_${folder} "${top}" index)
      if(index EQUAL -1)
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
        list(APPEND faults "${rel}: #include \"${header}\"")
      endif()
    endforeach()
  endforeach()
endforeach()

# The boundary itself includes no header of the project.
file(STRINGS "${SOURCE_DIR}/${boundary}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
foreach(line ${lines})
  list(APPEND faults "${boundary}: ${line}")
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Include rules broken (see docs/architecture.md):\n  ${text}")
endif()
