# Syntax-only compile of every `*_windows.cpp` under SOURCE_DIR with the mingw-w64
# compiler COMPILER, with nlohmann/json from JSON_INCLUDE_DIR. nlohmann/json is reached through a folder of its own, so the host's
# system headers never stand on the cross compiler's path.
file(GLOB_RECURSE sources ${SOURCE_DIR}/*_windows.cpp)
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "no *_windows.cpp found under ${SOURCE_DIR}")
endif()

file(MAKE_DIRECTORY ${WORK_DIR}/include)
list(GET JSON_INCLUDE_DIR 0 json_root)
if(NOT EXISTS ${WORK_DIR}/include/nlohmann)
  file(CREATE_LINK ${json_root}/nlohmann ${WORK_DIR}/include/nlohmann SYMBOLIC)
endif()

set(failed "")
foreach(source IN LISTS sources)
  execute_process(
    COMMAND ${COMPILER} -std=c++23 -fsyntax-only -Wall -Wextra -Wpedantic -DUNICODE -D_UNICODE
            -I${SOURCE_DIR} -I${WORK_DIR}/include ${source}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(APPEND failed ${source})
    message("${source}:\n${out}${err}")
  elseif(NOT "${err}" STREQUAL "")
    message("${source}:\n${err}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "Windows sources that do not compile: ${failed}")
endif()
message("${count} Windows sources compile")
