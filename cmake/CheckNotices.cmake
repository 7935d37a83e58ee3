# cmake -DNOTICES=<THIRD-PARTY-NOTICES.txt> "-DHEADERS=<a.h;b.h>" -P CheckNotices.cmake
# The notices beside the binaries carry the copyright lines of the third-party
# code as the headers compiled into them state it: for each header, every
# line of its first comment block that holds "Copyright" or "(C)" must appear
# in the notices, word for word (white space between words aside). A header
# that cannot be read, or that states no copyright, fails the check too, so
# that a moved or changed header is noticed rather than skipped.
file(READ "${NOTICES}" notices)
string(REGEX REPLACE "[ \t]+" " " notices "${notices}")
set(missing "")
foreach(header IN LISTS HEADERS)
  if(NOT EXISTS "${header}")
    list(APPEND missing "${header}: not found")
    continue()
  endif()
  file(STRINGS "${header}" lines LIMIT_COUNT 40)
  set(found 0)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "Copyright|\\(C\\)")
      continue()
    endif()
    # The comment's own markers are not part of the notice.
    string(REGEX REPLACE "^[ \t/*]+" "" text "${line}")
    string(REGEX REPLACE "[ \t]+" " " text "${text}")
    string(STRIP "${text}" text)
    string(FIND "${notices}" "${text}" at)
    if(at EQUAL -1)
      list(APPEND missing "${header}: \"${text}\"")
    endif()
    set(found 1)
  endforeach()
  if(NOT found)
    list(APPEND missing "${header}: states no copyright in its first 40 lines")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " shown)
  message(FATAL_ERROR "The third-party notices lack these copyright lines:\n  ${shown}")
endif()
list(LENGTH HEADERS count)
message(STATUS "The notices carry the copyright lines of ${count} header(s).")
