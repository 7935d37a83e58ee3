# Writes a C++ table of function names, ASCII-lower-cased, sorted and without
# repeats, one string literal per line, for a binary search.
# Inputs: NAME_LISTS (files with one name per line, joined by "|"; lines that
# are not one name are skipped), OUTPUT.
string(REPLACE "|" ";" list_files "${NAME_LISTS}")
set(names)
foreach(list_file IN LISTS list_files)
  file(STRINGS ${list_file} lines REGEX "^[A-Za-z_][A-Za-z0-9_]*$")
  foreach(line IN LISTS lines)
    string(TOLOWER "${line}" lower)
    list(APPEND names "${lower}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(content "// Generated from the function name lists; do not edit.\n")
foreach(name IN LISTS names)
  string(APPEND content "\"${name}\",\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "${content}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
