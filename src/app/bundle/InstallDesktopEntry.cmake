# Runs at install time, when the final prefix is known, so that the launcher entry points at the
# executable where it really ends up.
set(bundle "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/Clackwave.app")
set(executable "${CMAKE_INSTALL_PREFIX}/Clackwave.app/bin/clackwave")

# Exec quoting: inside double quotes `"`, `` ` ``, `$` and `\` are escaped, then the key's own
# escaping doubles every backslash once more, and `%` (a field code) is doubled.
set(quoted "${executable}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(plain "${executable}")
string(REPLACE "\\" "\\\\" plain "${plain}")

file(MAKE_DIRECTORY "${bundle}/share/applications")
# No startup notification: the application opens no window of its own when it starts, and
# a second start only opens the panel of the running one.
file(WRITE "${bundle}/share/applications/clackwave.desktop"
"[Desktop Entry]
Type=Application
Name=Clackwave
GenericName=Typing Visualizer
GenericName[zh_CN]=打字可视化
Comment=Turns typing into light and sound
Comment[zh_CN]=把打字变成光和声音
Exec=\"${quoted}\"
TryExec=${plain}
Icon=clackwave
Terminal=false
StartupNotify=false
Categories=Utility;
Keywords=typing;keyboard;visualizer;sound;
")
