# On Windows the resources are the system's: a resource script generated from res/ at build time
# (tools/rcgen, built for the build machine) and compiled by windres into every program that
# links orvel_resources. Resources in a static library would never be linked (nothing refers to
# them), so the compiled script travels as an object of each program itself.
cmake_path(SET repo_root NORMALIZE "${CMAKE_CURRENT_SOURCE_DIR}/../..")
find_program(ORVEL_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(rcgen ${CMAKE_CURRENT_BINARY_DIR}/orvel-rcgen)
set(rcgen_sources ${repo_root}/tools/rcgen/GenerateRc.cpp ${repo_root}/platform/codepage/CodePage932.cpp)
add_custom_command(
  OUTPUT ${rcgen}
  COMMAND ${ORVEL_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -Wpedantic -Wshadow -Wconversion
          -Wno-sign-conversion -I${ORVEL_RES_INCLUDE} -I${repo_root} ${rcgen_sources} -o ${rcgen}
  DEPENDS ${rcgen_sources} ${ORVEL_RES_INCLUDE}/res/DialogTemplates.h
          ${ORVEL_RES_INCLUDE}/res/StringTable.h ${ORVEL_RES_INCLUDE}/res/VersionInfo.h
          ${ORVEL_RES_INCLUDE}/res/Resource.h ${ORVEL_RES_INCLUDE}/res/WindowStyles.h
          ${ORVEL_RES_INCLUDE}/res/TextEncoding.h
  COMMENT "Building the resource script generator for the build machine"
  VERBATIM)
set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/orvel.rc)
set(rc_files ${repo_root}/res/orvel.ico ${repo_root}/res/keyboard.bmp ${repo_root}/res/WAVE_NOISE1.wav
    ${repo_root}/res/WAVE_PSG1.wav ${repo_root}/res/demo.mml ${repo_root}/tools/rcgen/orvel.manifest)
add_custom_command(
  OUTPUT ${rc_file}
  COMMAND ${rcgen} ${rc_file} ${repo_root}/res ${repo_root}/tools/rcgen/orvel.manifest
  DEPENDS ${rcgen}
  COMMENT "Generating the resource script from res/"
  VERBATIM)
set_source_files_properties(${rc_file} PROPERTIES OBJECT_DEPENDS "${rc_files}")
add_library(orvel_rc OBJECT ${rc_file})

add_library(orvel_resources INTERFACE)
target_link_libraries(orvel_resources INTERFACE orvel_win32)
orvel_folder_include(orvel_resources platform/resources INTERFACE)
target_sources(orvel_resources INTERFACE $<TARGET_OBJECTS:orvel_rc>)
