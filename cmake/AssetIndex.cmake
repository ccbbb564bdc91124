# Writes the asset index: every file under an assets folder, one '/'-separated path per line, in
# byte order. An Android package's assets cannot be listed as a folder, so the game lists them
# from this file (Assets::List); a folder on the desktop is walked and gives the same answer.
#
#   cmake -DASSETS_DIR=<assets folder> -DINDEX_FILE=<file to write> -P cmake/AssetIndex.cmake
#
# The file is rewritten only when its content changes, so builds that depend on it stay quiet.
cmake_minimum_required(VERSION 3.20)
if(NOT ASSETS_DIR OR NOT INDEX_FILE)
  message(FATAL_ERROR "usage: cmake -DASSETS_DIR=<folder> -DINDEX_FILE=<file> -P AssetIndex.cmake")
endif()
if(NOT IS_DIRECTORY "${ASSETS_DIR}")
  message(FATAL_ERROR "AssetIndex: '${ASSETS_DIR}' is not a folder")
endif()

# Files and links to files; links to folders are not followed, as the game's walk does not.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ASSETS_DIR}" "${ASSETS_DIR}/*")
set(index_name "AssetIndex.txt")
list(REMOVE_ITEM files "${index_name}")
list(SORT files COMPARE STRING)
set(content "")
foreach(file IN LISTS files)
  # A link that leads nowhere, or to a folder, is no file the game can read.
  if(NOT EXISTS "${ASSETS_DIR}/${file}" OR IS_DIRECTORY "${ASSETS_DIR}/${file}")
    continue()
  endif()
  if(file MATCHES "[\n\r]")
    message(FATAL_ERROR "AssetIndex: a file name holds a line break: '${file}'")
  endif()
  string(APPEND content "${file}\n")
endforeach()

if(EXISTS "${INDEX_FILE}")
  file(READ "${INDEX_FILE}" previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${INDEX_FILE}" "${content}")
