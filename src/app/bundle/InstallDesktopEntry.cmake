# Runs at install time, when the final prefix is known, so that the launcher entry points at the
# executable where it really ends up.
set(bundle "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/Clackwave.app")
file(MAKE_DIRECTORY "${bundle}/share/applications")
file(WRITE "${bundle}/share/applications/clackwave.desktop"
"[Desktop Entry]
Type=Application
Name=Clackwave
Comment=Turns typing into light and sound
Exec=\"${CMAKE_INSTALL_PREFIX}/Clackwave.app/bin/clackwave\"
Terminal=false
Categories=Utility;
")
