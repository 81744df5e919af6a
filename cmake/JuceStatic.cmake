# Builds Debian's JUCE module sources (apt: juce-modules-source-data) into ONE static library,
# without JUCE's own CMake API / juceaide / Projucer / JuceHeader.h.
#
#   include(cmake/JuceStatic.cmake)
#   juce_static_library(juce_static MODULES juce_core juce_events ... )
#   target_link_libraries(myapp PRIVATE juce_static)
#   // in code:  #include <juce_gui_basics/juce_gui_basics.h>   (namespace juce)
#
# All JUCE_* config macros are PUBLIC so the library and every consumer see identical
# class layouts (JUCE config macros change ODR-relevant code).

set(JUCE_MODULES_DIR "/usr/share/juce/modules" CACHE PATH "Directory holding juce_core/ etc.")
if(NOT EXISTS "${JUCE_MODULES_DIR}/juce_core/juce_core.h")
    message(FATAL_ERROR "JUCE modules not found in ${JUCE_MODULES_DIR}: apt-get install juce-modules-source-data")
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

function(juce_static_library target)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS" ${ARGN})
    set(sources "")
    set(defs "")
    foreach(m IN LISTS ARG_MODULES)
        list(APPEND sources "${JUCE_MODULES_DIR}/${m}/${m}.cpp")
        list(APPEND defs "JUCE_MODULE_AVAILABLE_${m}=1")
    endforeach()
    add_library(${target} STATIC ${sources})
    # JUCE headers are system headers for us: no warnings from them in our -Wall builds.
    target_include_directories(${target} SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
    target_compile_features(${target} PUBLIC cxx_std_17)
    target_compile_definitions(${target} PUBLIC
        ${defs}
        LINUX=1
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1     # we have no JuceHeader.h / AppConfig.h
        JUCE_STANDALONE_APPLICATION=1
        JUCE_USE_CURL=0                            # no libcurl; we do no networking
        JUCE_WEB_BROWSER=0                         # no webkit2gtk/gtk (juce_gui_extra only)
        JUCE_DISPLAY_SPLASH_SCREEN=0
        $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
        ${ARG_DEFINITIONS})
    # The module .cpp files are third-party code: keep their warnings quiet.
    set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS "-w")

    set(pkgs zlib libpng libjpeg)                  # Debian's JUCE forces system zlib/png/jpeg
    if("juce_graphics" IN_LIST ARG_MODULES)
        list(APPEND pkgs freetype2)
    endif()
    if("juce_audio_devices" IN_LIST ARG_MODULES)
        list(APPEND pkgs alsa)
    endif()
    pkg_check_modules(JUCE_LINK_DEPS_${target} REQUIRED IMPORTED_TARGET ${pkgs})
    if("juce_gui_basics" IN_LIST ARG_MODULES)
        # X11 headers only: JUCE dlopen()s libX11/libXext/libXrandr/libXinerama/libXcursor at run time.
        pkg_check_modules(JUCE_X11_HEADERS REQUIRED x11 xext xrandr xinerama xcursor)
        target_include_directories(${target} SYSTEM PRIVATE ${JUCE_X11_HEADERS_INCLUDE_DIRS})
    endif()
    target_link_libraries(${target} PUBLIC PkgConfig::JUCE_LINK_DEPS_${target} Threads::Threads ${CMAKE_DL_LIBS} rt)
endfunction()
