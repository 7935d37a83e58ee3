# cmake -DSOURCE_DIR=<repo>/<tree> -DTREE=<tree> "-DLAYERS=<a;b+c;d>" -P CheckIncludeLayers.cmake
# Every include of a tree ("src/..." or "designer/...") points down its
# layers, given bottom first. A file may include its own layer and the layers
# below it; a layer written "b+c" is one layer made of two directories that
# include each other. Each include that points up is listed and the check
# fails; so is a directory of the tree that no layer names.
#
# The runtime (src): core, then the services, the widgets, the wiring that
# connects them, and the exported interface with the library's entry point on
# top. The designer: the document together with the widget catalog (the
# catalog's definitions are written in the document's node and value types,
# and the document's validation and commands check nodes against those
# definitions), then script generation and import, the language packs and
# translation, the canvas with its live preview, and the application shell.
string(REPLACE "," ";" layers "${LAYERS}")

set(rank 0)
foreach(layer IN LISTS layers)
  string(REPLACE "+" ";" dirs "${layer}")
  foreach(dir IN LISTS dirs)
    set(rank_${dir} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB_RECURSE files "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(upward "")
set(unplaced "")
foreach(file IN LISTS files)
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
  if(NOT relative MATCHES "/")
    continue()  # files at the top of the tree (none today) belong to no layer
  endif()
  string(REGEX MATCH "^[a-z_]+" own "${relative}")
  if(NOT DEFINED rank_${own})
    list(APPEND unplaced "${TREE}/${relative}")
    continue()
  endif()
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"${TREE}/[a-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"${TREE}/([a-z_]+)/" ignored "${line}")
    set(target "${CMAKE_MATCH_1}")
    string(STRIP "${line}" line)
    if(NOT DEFINED rank_${target})
      list(APPEND upward "${TREE}/${relative}: ${line} (no layer)")
    elseif(rank_${target} GREATER rank_${own})
      list(APPEND upward "${TREE}/${relative}: ${line}")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(unplaced)
  list(JOIN unplaced "\n  " listed)
  message(FATAL_ERROR "files in a directory that no layer of ${TREE} names (${LAYERS}):\n  ${listed}")
endif()
if(upward)
  list(JOIN upward "\n  " listed)
  message(FATAL_ERROR "includes that point up a layer of ${TREE} (${LAYERS} from the bottom):\n  ${listed}")
endif()
message(STATUS "${TREE}: ${count} files, every include points down (${LAYERS})")
