# orvel-render -o OUT end to end: the rendered file read back and measured.
orvel_gtest(render_audio_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RenderAudioTest.cpp
  LIBS orvel_files PkgConfig::SNDFILE
  LABELS tools)
cmake_path(SET demo_song NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../../res/demo.mml")
target_compile_definitions(render_audio_tests PRIVATE
  ORVEL_RENDER_PATH="$<TARGET_FILE:orvel-render>"
  ORVEL_DEMO_SONG="${demo_song}")
add_dependencies(render_audio_tests orvel-render)
