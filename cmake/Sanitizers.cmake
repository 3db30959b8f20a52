# NIMBREL_SANITIZE: the one switch for the sanitizer builds (the asan, tsan and
# fuzz presets set it). Included before any target exists, so every target of
# the tree is compiled and linked alike:
#   (empty)   no sanitizer
#   address   AddressSanitizer + UndefinedBehaviorSanitizer
#   thread    ThreadSanitizer
#   fuzzer    as address, with libFuzzer's coverage (clang); only the fuzz
#             targets link the fuzzer itself (fuzz/CMakeLists.txt)
# Undefined behaviour stops the program at once, and -O1 keeps the sanitized
# builds fast enough to run the suites while their stacks stay readable.
set(NIMBREL_SANITIZE "" CACHE STRING "Sanitizer build: empty, address, thread or fuzzer")
set_property(CACHE NIMBREL_SANITIZE PROPERTY STRINGS "" address thread fuzzer)

# Build trees made before this switch keep the flags in their cache.
foreach(var CMAKE_C_FLAGS CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS CMAKE_SHARED_LINKER_FLAGS CMAKE_MODULE_LINKER_FLAGS)
  if(${var} MATCHES "-fsanitize")
    message(WARNING "${var} carries sanitizer flags (${${var}}): set NIMBREL_SANITIZE instead, "
                    "or delete the build folder of an older tree")
  endif()
endforeach()

if(NIMBREL_SANITIZE STREQUAL "")
  return()
elseif(NIMBREL_SANITIZE STREQUAL "address")
  set(sanitizers address,undefined)
elseif(NIMBREL_SANITIZE STREQUAL "thread")
  set(sanitizers thread)
elseif(NIMBREL_SANITIZE STREQUAL "fuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "NIMBREL_SANITIZE=fuzzer needs clang (the fuzz preset sets it), "
                        "not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  set(sanitizers fuzzer-no-link,address,undefined)
else()
  message(FATAL_ERROR "NIMBREL_SANITIZE is '${NIMBREL_SANITIZE}': use address, thread, "
                      "fuzzer or leave it empty")
endif()
if(WIN32)
  message(FATAL_ERROR "NIMBREL_SANITIZE=${NIMBREL_SANITIZE}: the sanitizer builds are Linux builds")
endif()

set(sanitize_compile -O1 -fsanitize=${sanitizers} -fno-omit-frame-pointer)
if(sanitizers MATCHES "undefined")
  list(APPEND sanitize_compile -fno-sanitize-recover=undefined)
endif()
add_compile_options(${sanitize_compile})
add_link_options(-fsanitize=${sanitizers})
unset(sanitize_compile)
unset(sanitizers)
