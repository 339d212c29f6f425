# cmake -DSCRIPT=<EmbedResources.cmake> -DWORK=<scratch dir> -P EmbedResourcesCheck.cmake
# Runs the resource embedding script on a small list and checks the source it writes.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/abc.bin" "abc")
file(WRITE "${WORK}/empty.bin" "")
file(WRITE "${WORK}/seventeen.bin" "0123456789ABCDEFG")
file(WRITE "${WORK}/list.txt" "WAVE|FIRST|${WORK}/abc.bin\n#10|#5|${WORK}/empty.bin\nRCDATA|LAST|${WORK}/seventeen.bin\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${WORK}/list.txt -DOUTPUT=${WORK}/table.cpp -P ${SCRIPT}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "embedding failed: ${result}")
endif()
file(READ "${WORK}/table.cpp" text)

foreach(expected
    "constexpr unsigned char kBytes0[] = {\n0x61,0x62,0x63,\n};"
    "constexpr unsigned char kBytes1[1] = {0};"
    "0x30,0x31,0x32,0x33,0x34,0x35,0x36,0x37,0x38,0x39,0x41,0x42,0x43,0x44,0x45,0x46,\n0x47,\n};"
    "{\"WAVE\", \"FIRST\", kBytes0, sizeof kBytes0},\n    {\"#10\", \"#5\", kBytes1, 0},\n    {\"RCDATA\", \"LAST\", kBytes2, sizeof kBytes2},"
    "std::span<const ResourceEntry> ResourceTable() { return kEntries; }")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "generated table lacks:\n${expected}\n--- it reads:\n${text}")
  endif()
endforeach()

# A missing file is an error at build time, not an empty resource.
file(WRITE "${WORK}/bad.txt" "WAVE|GONE|${WORK}/missing.bin\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${WORK}/bad.txt -DOUTPUT=${WORK}/bad.cpp -P ${SCRIPT}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "a missing resource file was accepted")
endif()
file(REMOVE_RECURSE "${WORK}")
