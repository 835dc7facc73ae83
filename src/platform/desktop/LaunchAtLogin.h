#pragma once

#include <QString>

// Starting the application at login through an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/clackwave.desktop.
namespace LaunchAtLogin {

// The entry exists and is not marked Hidden=true.
bool isEnabled();

// Writes an entry that starts `executable`, or removes the entry. When that fails the autostart
// folder is opened for the user and nothing else is reported.
void setEnabled(bool enabled, const QString& executable);

QString entryPath();

// The entry's text for an executable; the path is quoted for the Exec key.
QString entryText(const QString& executable);

}  // namespace LaunchAtLogin
