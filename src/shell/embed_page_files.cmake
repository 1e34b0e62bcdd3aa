# Turns every file under DIST_DIR into one row of the embedded table written to OUTPUT, and the
# 32-pixel PNG FAVICON_PNG into /favicon.ico: an icon file holding that one PNG image.
# Run with `cmake -DDIST_DIR=... -DOUTPUT=... [-DFAVICON_PNG=...] -P`; OUTPUT is only touched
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

# `value` as `bytes` bytes of little-endian hex.
function(little_endian_hex value bytes out)
  set(hex "")
  foreach(i RANGE 1 ${bytes})
    math(EXPR byte "${value} % 256" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR value "${value} / 256")
    string(SUBSTRING "${byte}" 2 -1 digits)
    string(LENGTH "${digits}" length)
    if(length EQUAL 1)
      set(digits "0${digits}")
    endif()
    string(APPEND hex "${digits}")
  endforeach()
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

set(addresses "")
set(contents "")
foreach(rel IN LISTS files)
  file(READ "${DIST_DIR}/${rel}" hex HEX)
  list(APPEND addresses "/${rel}")
  list(APPEND contents "${hex}")
endforeach()
if(DEFINED FAVICON_PNG)
  # The icon file's header (one image) and its entry: 32 by 32, 32 bits, the PNG after them.
  file(READ "${FAVICON_PNG}" png HEX)
  string(LENGTH "${png}" png_length)
  math(EXPR png_size "${png_length} / 2")
  little_endian_hex(${png_size} 4 size_hex)
  list(APPEND addresses "/favicon.ico")
  list(APPEND contents "0000010001002020000001002000${size_hex}16000000${png}")
endif()

set(data "")
set(rows "")
set(index 0)
foreach(address IN LISTS addresses)
  list(GET contents ${index} hex)
  string(TOLOWER "${hex}" hex)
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
