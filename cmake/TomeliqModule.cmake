# A backend module: one static library named after its folder, built from the folder's portable
# sources plus the files of this platform (`*_posix.cpp` / `*_linux.cpp` here, `*_windows.cpp`
# on Windows). Include paths start at src/, so includes read "store/report_store.h".
function(tomeliq_module name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_(posix|linux)\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()
