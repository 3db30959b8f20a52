# Run after a plug-in is linked: the file a user installs is stripped, and its
# debug information moves beside it into DEBUG_DIR as <file>.debug, which the
# stripped file names in its .gnu_debuglink section. ELF files also get the
# debuggers' build-id path, so `set debug-file-directory DEBUG_DIR` in gdb
# finds the symbols of the plug-in a host has loaded.
#   cmake -DOBJCOPY=... -DSTRIP=... -DREADELF=... -DFILE=... -DDEBUG_DIR=... -DCONFIG=... -P SplitDebug.cmake
# A Debug build keeps its debug information in place (the development presets).
if(CONFIG STREQUAL "Debug")
  return()
endif()
get_filename_component(name ${FILE} NAME)
set(debug_file ${DEBUG_DIR}/${name}.debug)
file(MAKE_DIRECTORY ${DEBUG_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${err}")
  endif()
endfunction()

run(${OBJCOPY} --only-keep-debug ${FILE} ${debug_file})
run(${STRIP} --strip-all ${FILE})
# The link names the debug file and carries its checksum; the debugger looks
# beside the plug-in, in .debug/ beside it, or by build id.
run(${CMAKE_COMMAND} -E chdir ${DEBUG_DIR} ${OBJCOPY} --add-gnu-debuglink=${name}.debug ${FILE})

if(READELF)
  execute_process(COMMAND ${READELF} -n ${FILE} OUTPUT_VARIABLE notes ERROR_QUIET RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    set(id_dir ${DEBUG_DIR}/.build-id/${CMAKE_MATCH_1})
    file(MAKE_DIRECTORY ${id_dir})
    file(CREATE_LINK ../../${name}.debug ${id_dir}/${CMAKE_MATCH_2}.debug SYMBOLIC)
  endif()
endif()
