# Run at install time, so that the paths written into the desktop entry and its launcher are
# those of the prefix actually installed to (cmake --install --prefix ...).
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(ORVEL_PROGRAM "${CMAKE_INSTALL_PREFIX}/${ORVEL_BINDIR}/orvel")
set(ORVEL_LAUNCHER "${CMAKE_INSTALL_PREFIX}/${ORVEL_LIBEXECDIR}/orvel/orvel-from-menu")
configure_file("${ORVEL_RES}/orvel-from-menu.in" "${root}/${ORVEL_LIBEXECDIR}/orvel/orvel-from-menu"
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Exec= takes the launcher as one quoted argument (a prefix may hold spaces): inside the quotes
# '"', '`', '$' and the backslash take a backslash, and every backslash is doubled once more because the
# key's value is itself an escaped string; '%' would start a field code and is doubled.
set(quoted "${ORVEL_LAUNCHER}")
string(REPLACE "\\" "\\\\\\\\" quoted "${quoted}")
string(REPLACE "\"" "\\\\\"" quoted "${quoted}")
string(REPLACE "`" "\\\\`" quoted "${quoted}")
string(REPLACE "$" "\\\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(ORVEL_LAUNCHER_EXEC "\"${quoted}\"")
configure_file("${ORVEL_RES}/orvel.desktop.in" "${root}/${ORVEL_DATADIR}/applications/orvel.desktop" @ONLY)
message(STATUS "Installing: ${root}/${ORVEL_LIBEXECDIR}/orvel/orvel-from-menu")
message(STATUS "Installing: ${root}/${ORVEL_DATADIR}/applications/orvel.desktop")
