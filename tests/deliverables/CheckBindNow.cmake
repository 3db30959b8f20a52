# A Linux plug-in binds every symbol when it is loaded (linked with -z now):
# its dynamic section says BIND_NOW (FLAGS) or NOW (FLAGS_1), so no lazy
# binding runs on the audio thread's first call into a library function.
#   cmake -DREADELF=... -DFILE=... -P CheckBindNow.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${READELF} -d -W ${FILE} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${FILE}")
endif()
if(NOT dynamic MATCHES "\\(FLAGS\\)[^\n]*BIND_NOW" AND NOT dynamic MATCHES "\\(FLAGS_1\\)[^\n]*[: ]NOW")
  message(FATAL_ERROR "${FILE}: binds lazily (no BIND_NOW or NOW flag in its dynamic section)")
endif()
message(STATUS "${FILE}: binds every symbol at load")
