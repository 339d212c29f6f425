# The code page 932 copies' generator on its own cases: texts.input must come out as
# texts.expected (after the generator's first line, which names the source), and a character
# the code page lacks must stop it with the file and line.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${GENERATOR} ${WORK} ${CASES}/texts.input RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the generator failed on texts.input")
endif()
file(READ ${WORK}/res/texts.input written)
file(READ ${CASES}/texts.expected expected)
string(FIND "${written}" "\n" first_break)
math(EXPR body_start "${first_break} + 1")
string(SUBSTRING "${written}" ${body_start} -1 body)
if(NOT body STREQUAL expected)
  message(FATAL_ERROR "texts.input came out as:\n${body}")
endif()
execute_process(COMMAND ${GENERATOR} ${WORK} ${CASES}/unencodable.input
  RESULT_VARIABLE result ERROR_VARIABLE error)
if(result EQUAL 0 OR NOT error MATCHES "unencodable.input: line 2: .* code page 932 cannot hold")
  message(FATAL_ERROR "a character code page 932 lacks was not refused: ${error}")
endif()
