# nimbrel_add_plugin(<target> OUTPUT_NAME <name> ENTRY <file> [SOURCES ...] LIBS ...)
# Builds a VST 2 plug-in as a self-contained shared library without the "lib"
# prefix into ${NIMBREL_PLUGIN_DIR}. ENTRY is the file that defines the
# exported entry; SOURCES are the plug-in's other own files. It carries its own
# copy of the C++ runtime and exports only the two entry names, VSTPluginMain
# and main. Outside Debug
# builds the file is stripped as it is linked (it is what a user installs, and
# what the tests load); its debug information goes to ${NIMBREL_PLUGIN_DEBUG_DIR}.
set(NIMBREL_PLUGIN_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR}/plugin)

function(nimbrel_add_plugin target)
  cmake_parse_arguments(P "" "OUTPUT_NAME;ENTRY" "SOURCES;LIBS" ${ARGN})
  if(NOT P_ENTRY)
    message(FATAL_ERROR "nimbrel_add_plugin(${target}): ENTRY names the file of the exported entry")
  endif()
  add_library(${target} MODULE ${P_ENTRY} ${P_SOURCES})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  # What nimbrel_plugin_sources hands to the targets built from the same code.
  list(TRANSFORM P_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  set_target_properties(${target} PROPERTIES
    NIMBREL_PLUGIN_ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/${P_ENTRY}
    NIMBREL_PLUGIN_SOURCES "${P_SOURCES}")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${P_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${NIMBREL_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DSTRIP=${CMAKE_STRIP} -DREADELF=${CMAKE_READELF}
            -DFILE=$<TARGET_FILE:${target}> -DDEBUG_DIR=${NIMBREL_PLUGIN_DEBUG_DIR} -DCONFIG=$<CONFIG>
            -P ${NIMBREL_PLUGIN_SUPPORT_DIR}/SplitDebug.cmake
    COMMENT "Stripping ${P_OUTPUT_NAME} (debug information to ${NIMBREL_PLUGIN_DEBUG_DIR})" VERBATIM)
  if(NOT WIN32)
    # The private runtime's exception pool is released at unload (see the file).
    target_sources(${target} PRIVATE ${NIMBREL_PLUGIN_SUPPORT_DIR}/RuntimeRelease.cpp)
    set_target_properties(${target} PROPERTIES NIMBREL_PLUGIN_RUNTIME_RELEASE ${NIMBREL_PLUGIN_SUPPORT_DIR}/RuntimeRelease.cpp)
    # -z now: every symbol is bound when the host loads the plug-in, so no
    # lazy binding (the dynamic linker's lookup, its lock) runs on the audio
    # thread's first call into a library function.
    target_link_options(${target} PRIVATE
      -static-libstdc++ -static-libgcc -Wl,--no-undefined -Wl,--exclude-libs,ALL -Wl,-z,now
      -Wl,--version-script=${NIMBREL_PLUGIN_SUPPORT_DIR}/exports.map)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${NIMBREL_PLUGIN_SUPPORT_DIR}/exports.map)
  else()
    # Windows: one self-contained DLL (the toolchain links -static), named
    # <name>.dll for 32-bit and <name>-x64.dll for 64-bit, exporting the entry
    # under both names through exports.def, with the plug-in's resource script
    # (registered by the resources layer under the lower-case name) compiled in.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set_target_properties(${target} PROPERTIES OUTPUT_NAME ${P_OUTPUT_NAME}-x64)
    endif()
    target_sources(${target} PRIVATE ${NIMBREL_PLUGIN_SUPPORT_DIR}/exports.def)
    string(TOLOWER ${P_OUTPUT_NAME} key)
    get_property(rc GLOBAL PROPERTY NIMBREL_RC_SCRIPT_${key})
    if(rc)
      get_property(rc_files GLOBAL PROPERTY NIMBREL_RC_FILES_${key})
      get_property(rc_includes GLOBAL PROPERTY NIMBREL_RC_INCLUDES_${key})
      target_sources(${target} PRIVATE ${rc})
      set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${rc_files}")
      foreach(dir ${rc_includes})
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:-I${dir}>)
      endforeach()
      add_dependencies(${target} nimbrel_artwork)
    endif()
  endif()
endfunction()

# nimbrel_plugin_sources(<out var> <plugin target> [ENTRY] [RUNTIME_RELEASE])
# The plug-in's own sources (SOURCES of nimbrel_add_plugin) as absolute paths,
# for the targets built from the very same code (the LV2 bundles, the fuzz
# targets); with ENTRY also its entry file, with RUNTIME_RELEASE also the
# release of its private runtime (Linux). Each part is named by the plug-in's
# target, never found by a file-name pattern.
function(nimbrel_plugin_sources out target)
  cmake_parse_arguments(S "ENTRY;RUNTIME_RELEASE" "" "" ${ARGN})
  get_target_property(result ${target} NIMBREL_PLUGIN_SOURCES)
  if(NOT result)
    set(result)
  endif()
  if(S_ENTRY)
    get_target_property(entry ${target} NIMBREL_PLUGIN_ENTRY)
    list(APPEND result ${entry})
  endif()
  if(S_RUNTIME_RELEASE)
    get_target_property(release ${target} NIMBREL_PLUGIN_RUNTIME_RELEASE)
    if(release)
      list(APPEND result ${release})
    endif()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
