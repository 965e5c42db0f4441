# site.cmake: lays out the site, the folder a web host serves and nothing
# else, from the page's files, the program (built beside it) and the parts
# of the page's libraries it loads. Run after every build of the program:
#   cmake -DPAGE_DIR=web -DPROGRAM_DIR=build-web -DMODULES_DIR=web/node_modules
#         -DSITE_DIR=build-web/site -P web/site.cmake
# The folder is made anew each time, so that nothing stale is ever served.
foreach(var PAGE_DIR PROGRAM_DIR MODULES_DIR SITE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "site.cmake needs -D${var}=...")
  endif()
endforeach()

# The page's own files (web/), the program's (tolvex.js loads the .wasm and
# its threads' worker script beside it; emscripten versions that make no
# worker script of their own need none), and the service worker that gives
# a page served without the isolation headers its shared memory. It must lie
# at the top of the site: a service worker serves the folder it is in.
set(page_files index.html style.css boot.js main.js state.js options.js play.js analysis.js input.js
    view.js engine.js engine-worker.js game.js board.js thinking.js clocks.js store.js dialogs.js)
set(program_files tolvex.js tolvex.wasm)
set(program_optional tolvex.worker.js)

file(REMOVE_RECURSE ${SITE_DIR})
file(MAKE_DIRECTORY ${SITE_DIR})
foreach(name ${page_files})
  file(COPY ${PAGE_DIR}/${name} DESTINATION ${SITE_DIR})
endforeach()
foreach(name ${program_files})
  if(NOT EXISTS ${PROGRAM_DIR}/${name})
    message(FATAL_ERROR "no ${PROGRAM_DIR}/${name}: the program is not built")
  endif()
  file(COPY ${PROGRAM_DIR}/${name} DESTINATION ${SITE_DIR})
endforeach()
foreach(name ${program_optional})
  if(EXISTS ${PROGRAM_DIR}/${name})
    file(COPY ${PROGRAM_DIR}/${name} DESTINATION ${SITE_DIR})
  endif()
endforeach()
file(COPY ${MODULES_DIR}/coi-serviceworker/coi-serviceworker.js DESTINATION ${SITE_DIR})

# The libraries, in vendor/: the board's modules that the page imports (the
# board, its model and view, and three extensions) with their styles and
# pictures, the move checks, and each library's licence.
set(board ${MODULES_DIR}/cm-chessboard)
set(vendor ${SITE_DIR}/vendor)
file(COPY ${board}/src/Chessboard.js ${board}/src/lib ${board}/src/model ${board}/src/view
     DESTINATION ${vendor}/cm-chessboard/src)
foreach(ext markers arrows promotion-dialog)
  file(COPY ${board}/src/extensions/${ext} DESTINATION ${vendor}/cm-chessboard/src/extensions
       FILES_MATCHING PATTERN "*.js")
  file(COPY ${board}/assets/extensions/${ext} DESTINATION ${vendor}/cm-chessboard/assets/extensions
       FILES_MATCHING PATTERN "*.css" PATTERN "*.svg")
endforeach()
file(COPY ${board}/assets/chessboard.css DESTINATION ${vendor}/cm-chessboard/assets)
file(COPY ${board}/assets/pieces/standard.svg DESTINATION ${vendor}/cm-chessboard/assets/pieces)
file(COPY ${board}/LICENSE DESTINATION ${vendor}/cm-chessboard)
file(COPY ${MODULES_DIR}/chess.js/dist/esm/chess.js ${MODULES_DIR}/chess.js/LICENSE
     DESTINATION ${vendor}/chess.js)
file(COPY ${MODULES_DIR}/coi-serviceworker/LICENSE DESTINATION ${vendor}/coi-serviceworker)
