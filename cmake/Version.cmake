# The program's version as a header, for whatever prints it (orvel-render --version).
# The About box's text and the Windows version resource are fixed data in res/ and stay as they are.
configure_file(${CMAKE_CURRENT_LIST_DIR}/OrvelVersion.h.in ${CMAKE_BINARY_DIR}/generated/OrvelVersion.h @ONLY)
add_library(orvel_version INTERFACE)
target_include_directories(orvel_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
