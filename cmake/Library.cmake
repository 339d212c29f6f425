# Every include names its folder from the repository's root ("sequencer/MmlSequencer.h"), but no
# target sees the whole repository: a target sees a folder only when it, or a library it links,
# is that folder's (orvel_folder_include). So including a header of a library that is not linked
# fails to compile, and the link lines are the real dependencies.
#
# orvel_folder_include(target folder scope): the target (and, PUBLIC or INTERFACE, whatever links
# it) sees FOLDER/*.h as "FOLDER/...". Each folder is staged once, as a link under
# build/include/, so a header is reached by one path only.
function(orvel_folder_include target folder scope)
  orvel_stage_folder(${folder} stage)
  target_include_directories(${target} ${scope} ${stage})
endfunction()

# orvel_stage_folder(folder var): var = the include folder that shows FOLDER alone.
function(orvel_stage_folder folder var)
  string(REPLACE "/" "+" stage_name ${folder})
  set(stage ${CMAKE_BINARY_DIR}/include/${stage_name})
  if(NOT EXISTS ${stage}/${folder})
    get_filename_component(parent ${stage}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${stage}/${folder} SYMBOLIC)
  endif()
  set(${var} ${stage} PARENT_SCOPE)
endfunction()

# orvel_library(name [DEPS libs...] [POSIX_ONLY files...]): a static library of the *.cpp files in
# the calling folder (an interface library while the folder has only headers), with the given
# public dependencies: every library whose headers it includes. A file that differs on Windows has its variant beside it, Foo_win32.cpp:
# the Windows build takes it instead of Foo.cpp, the others never see it. POSIX_ONLY names the
# files that the Windows build leaves out, because the system itself provides what they make.
function(orvel_library name)
  cmake_parse_arguments(L "" "" "DEPS;POSIX_ONLY" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(sources "")
  foreach(source ${all_sources})
    get_filename_component(stem ${source} NAME_WE)
    get_filename_component(file ${source} NAME)
    if(stem MATCHES "_win32$")
      if(WIN32)
        list(APPEND sources ${source})
      endif()
    elseif(NOT WIN32)
      list(APPEND sources ${source})
    elseif(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${stem}_win32.cpp AND NOT file IN_LIST L_POSIX_ONLY)
      list(APPEND sources ${source})
    endif()
  endforeach()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    orvel_folder_include(${name} ${folder} PUBLIC)
    orvel_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
    orvel_folder_include(${name} ${folder} INTERFACE)
  endif()
endfunction()
