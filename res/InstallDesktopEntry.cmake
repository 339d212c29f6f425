# Run at install time, so that the paths written into the desktop entry and its launcher are
# those of the prefix actually installed to (cmake --install --prefix ...).
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(ORVEL_PROGRAM "${CMAKE_INSTALL_PREFIX}/${ORVEL_BINDIR}/orvel")
set(ORVEL_LAUNCHER "${CMAKE_INSTALL_PREFIX}/${ORVEL_LIBEXECDIR}/orvel/orvel-from-menu")
configure_file("${ORVEL_RES}/orvel-from-menu.in" "${root}/${ORVEL_LIBEXECDIR}/orvel/orvel-from-menu"
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file("${ORVEL_RES}/orvel.desktop.in" "${root}/${ORVEL_DATADIR}/applications/orvel.desktop" @ONLY)
message(STATUS "Installing: ${root}/${ORVEL_LIBEXECDIR}/orvel/orvel-from-menu")
message(STATUS "Installing: ${root}/${ORVEL_DATADIR}/applications/orvel.desktop")
