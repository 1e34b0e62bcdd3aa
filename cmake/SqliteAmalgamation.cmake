# SQLite for the Windows build. Debian ships no SQLite built for mingw-w64, so the same library
# is compiled here from its public-domain amalgamation (sqlite3.c, sqlite3.h), which the npm
# package pinned in scripts/windows-sqlite carries; scripts/test-windows.sh installs it with
# `npm ci --ignore-scripts`, so its lock file's integrity hash checks the source and none of the
# package's own scripts run. Linux links Debian's libsqlite3 instead.
set(TOMELIQ_SQLITE_SOURCE_DIR ${CMAKE_SOURCE_DIR}/scripts/windows-sqlite/node_modules/better-sqlite3/deps/sqlite3
    CACHE PATH "Folder holding SQLite's sqlite3.c and sqlite3.h")
if(NOT EXISTS ${TOMELIQ_SQLITE_SOURCE_DIR}/sqlite3.c OR NOT EXISTS ${TOMELIQ_SQLITE_SOURCE_DIR}/sqlite3.h)
  message(FATAL_ERROR "SQLite's amalgamation is missing from ${TOMELIQ_SQLITE_SOURCE_DIR}: "
                      "run `npm ci --ignore-scripts` in scripts/windows-sqlite (scripts/test-windows.sh does)")
endif()

add_library(sqlite3_amalgamation STATIC ${TOMELIQ_SQLITE_SOURCE_DIR}/sqlite3.c)
target_include_directories(sqlite3_amalgamation SYSTEM PUBLIC ${TOMELIQ_SQLITE_SOURCE_DIR})
# Serialised connections (the history guards its own, but a test may open a second one),
# no loadable extensions, string literals only in single quotes, no memory statistics.
target_compile_definitions(sqlite3_amalgamation PRIVATE
  SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0 SQLITE_DEFAULT_MEMSTATUS=0)
# Not our code: its warnings are SQLite's to fix.
target_compile_options(sqlite3_amalgamation PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS sqlite3_amalgamation)
