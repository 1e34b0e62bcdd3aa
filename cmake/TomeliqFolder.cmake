# Adds a folder of the project that must be there: a module, a test suite, the page, the shells.
# A missing folder stops the configure step, so that a suite is never dropped without a word.
function(tomeliq_add_folder dir)
  if(IS_ABSOLUTE "${dir}")
    set(source "${dir}")
  else()
    set(source "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  endif()
  if(NOT EXISTS "${source}/CMakeLists.txt")
    file(RELATIVE_PATH shown "${CMAKE_SOURCE_DIR}" "${source}")
    message(FATAL_ERROR "${shown}/CMakeLists.txt is missing: the folder was moved or deleted")
  endif()
  add_subdirectory("${source}" ${ARGN})
endfunction()
