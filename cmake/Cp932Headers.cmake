# The headers of res/ hold their texts as UTF-8, and the program holds code page 932 bytes: at
# configure time (again whenever one of them changes) tools/cp932gen, built for the build
# machine, writes the code page 932 copy of each into ${ORVEL_RES_INCLUDE}/res. Every target
# reads res/ through those copies (res/TextEncoding.h stops a build that reads the originals).
set(ORVEL_RES_INCLUDE ${CMAKE_BINARY_DIR}/generated/res-cp932)
find_program(ORVEL_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(cp932gen ${CMAKE_BINARY_DIR}/generated/orvel-cp932gen)
set(cp932gen_sources ${CMAKE_SOURCE_DIR}/tools/cp932gen/Cp932Gen.cpp
    ${CMAKE_SOURCE_DIR}/platform/codepage/CodePage932.cpp)
set(rebuild_generator FALSE)
foreach(source ${cp932gen_sources} ${CMAKE_SOURCE_DIR}/platform/codepage/CodePage932.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  if(NOT EXISTS ${cp932gen} OR ${source} IS_NEWER_THAN ${cp932gen})
    set(rebuild_generator TRUE)
  endif()
endforeach()
if(rebuild_generator)
  execute_process(COMMAND ${ORVEL_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -I${CMAKE_SOURCE_DIR}
                          ${cp932gen_sources} -o ${cp932gen}
    COMMAND_ERROR_IS_FATAL ANY)
endif()
file(GLOB res_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/*.h)
# A copy whose header is gone would still be found by an include: removed.
file(GLOB old_copies ${ORVEL_RES_INCLUDE}/res/*.h)
foreach(copy ${old_copies})
  get_filename_component(name ${copy} NAME)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/res/${name})
    file(REMOVE ${copy})
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${res_headers})
execute_process(COMMAND ${cp932gen} ${ORVEL_RES_INCLUDE} ${res_headers}
  RESULT_VARIABLE cp932gen_result)
if(NOT cp932gen_result EQUAL 0)
  message(FATAL_ERROR "The code page 932 copies of res/ could not be written (above: which text)")
endif()
