# cmake -DSOURCE_DIR=<repo>/src -P CheckIncludeLayers.cmake
# Every include of the runtime points down its layers: core, then the
# services, the widgets, the wiring that connects them, and the exported
# interface with the library's entry point on top. A file may include its own
# layer and the layers below it; each include that points up is listed and
# the check fails.
set(layers core services widgets wiring api)

file(GLOB_RECURSE files "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(upward "")
foreach(file IN LISTS files)
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
  string(REGEX MATCH "^[a-z_]+" own "${relative}")
  list(FIND layers "${own}" own_rank)
  if(own_rank LESS 0)
    continue()
  endif()
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"src/[a-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"src/([a-z_]+)/" ignored "${line}")
    list(FIND layers "${CMAKE_MATCH_1}" rank)
    if(rank GREATER own_rank)
      string(STRIP "${line}" line)
      list(APPEND upward "src/${relative}: ${line}")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(upward)
  list(JOIN upward "\n  " listed)
  message(FATAL_ERROR "includes that point up a layer (${layers} from the bottom):\n  ${listed}")
endif()
message(STATUS "${count} files: every include points down")
