# Turns every file under DIST_DIR into one row of the embedded table written to OUTPUT, and
# each `/address=file` of EXTRA_FILES into a row served at that address.
# Run with `cmake -DDIST_DIR=... -DOUTPUT=... [-DEXTRA_FILES=...] -P`; OUTPUT is only touched
# when it changes, so an unchanged page does not recompile the shells.

if(NOT DEFINED DIST_DIR OR NOT DEFINED OUTPUT)
  message(FATAL_ERROR "embed_page_files.cmake needs DIST_DIR and OUTPUT")
endif()

set(files "")
if(IS_DIRECTORY "${DIST_DIR}")
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${DIST_DIR}" "${DIST_DIR}/*")
  list(SORT files)
else()
  message(WARNING "No built page at ${DIST_DIR}: the shells will serve nothing")
endif()

set(sources "")
foreach(rel IN LISTS files)
  list(APPEND sources "/${rel}=${DIST_DIR}/${rel}")
endforeach()
list(APPEND sources ${EXTRA_FILES})

set(data "")
set(rows "")
set(index 0)
foreach(source IN LISTS sources)
  string(FIND "${source}" "=" equals)
  string(SUBSTRING "${source}" 0 ${equals} address)
  math(EXPR after "${equals} + 1")
  string(SUBSTRING "${source}" ${after} -1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # A zero-length array is not valid C++; an empty file still gets one byte that is not served.
  if(size EQUAL 0)
    set(bytes "0x00,")
  endif()
  string(APPEND data "alignas(8) const unsigned char kFile${index}[] = {\n${bytes}};\n")
  string(APPEND rows "    {\"${address}\", mediaTypeForPath(\"${address}\"), {reinterpret_cast<const char*>(kFile${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(content "// Generated from the built page at build time; do not edit.
#include <span>

#include \"shell/embedded_page_table.h\"
#include \"shell/media_type.h\"

namespace tomeliq {
namespace {
${data}
const EmbeddedFile kFiles[] = {
${rows}    {\"\", \"\", {}},
};
}  // namespace

std::span<const EmbeddedFile> embeddedPageFiles() {
  return std::span<const EmbeddedFile>(kFiles, ${index});
}

}  // namespace tomeliq
")

set(previous "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
endif()
if(NOT previous STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
