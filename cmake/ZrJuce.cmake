# JUCE is compiled exactly once per build, into one static library, with only
# the modules the native library uses. Its symbols stay hidden inside
# ZrUSBTools; nothing above the native library sees JUCE.
# A cross build finds the build machine's JUCE package, whose modules are
# sources.
find_package(JUCE 7.0.5 CONFIG REQUIRED
  HINTS /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake NO_CMAKE_FIND_ROOT_PATH)
find_package(Threads REQUIRED)

add_library(zr_juce STATIC)
target_link_libraries(zr_juce
  PRIVATE
    juce::juce_core
    juce::juce_events
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_dsp
)
set(ZR_JUCE_DEFINITIONS
  JUCE_STANDALONE_APPLICATION=0
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_LAME_AUDIO_FORMAT=0
  JUCE_USE_WINDOWS_MEDIA_FORMAT=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_MODAL_LOOPS_PERMITTED=0
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_CHECK_MEMORY_LEAKS=0
)
# juce_dsp's FFT runs on its own portable engine: the FFTW switches
# (JUCE_DSP_USE_SHARED_FFTW, JUCE_DSP_USE_STATIC_FFTW) stay unset, because
# FFTW's GPL would bind the shipped library whatever JUCE licence is held.
target_compile_definitions(zr_juce PUBLIC ${ZR_JUCE_DEFINITIONS})
target_include_directories(zr_juce SYSTEM PUBLIC ${JUCE_MODULES_DIR})
set_target_properties(zr_juce PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_compile_options(zr_juce PRIVATE -w)
# The capture's spectral estimates run on juce_dsp's FFT: like the audio
# code itself it is built with -O2 in every build type, so that the audio
# tests take seconds, not minutes, in Debug and sanitizer builds.
set_source_files_properties(${JUCE_MODULES_DIR}/juce_dsp/juce_dsp.cpp
  TARGET_DIRECTORY zr_juce PROPERTIES COMPILE_OPTIONS "-O2")

if(WIN32)
  # No WinRT MIDI and no ASIO (neither has a mingw-w64 build here); Windows 7
  # APIs at most. Debian's JUCE always uses an outside zlib: mingw-w64's,
  # linked statically.
  target_compile_definitions(zr_juce PUBLIC JUCE_USE_WINRT_MIDI=0 JUCE_ASIO=0 _WIN32_WINNT=0x0601)
  find_library(ZR_MINGW_ZLIB NAMES libz.a REQUIRED)
  target_link_libraries(zr_juce PUBLIC ${ZR_MINGW_ZLIB} Threads::Threads)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ZR_ALSA REQUIRED IMPORTED_TARGET alsa)
  target_link_libraries(zr_juce PUBLIC PkgConfig::ZR_ALSA Threads::Threads ${CMAKE_DL_LIBS})
endif()

# Code that includes JUCE headers must see the same module set and options
# as the compiled modules.
foreach(_zr_mod juce_core juce_events juce_audio_basics juce_audio_devices juce_audio_formats juce_dsp)
  target_compile_definitions(zr_juce PUBLIC
    $<TARGET_PROPERTY:juce::${_zr_mod},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
