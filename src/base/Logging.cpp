#include "base/Logging.h"

Q_LOGGING_CATEGORY(logAudio, "clackwave.audio", QtInfoMsg)
Q_LOGGING_CATEGORY(logX11, "clackwave.x11", QtInfoMsg)
Q_LOGGING_CATEGORY(logEvdev, "clackwave.evdev", QtInfoMsg)
Q_LOGGING_CATEGORY(logInput, "clackwave.input", QtInfoMsg)
Q_LOGGING_CATEGORY(logStore, "clackwave.store", QtInfoMsg)
Q_LOGGING_CATEGORY(logDesktop, "clackwave.desktop", QtInfoMsg)
Q_LOGGING_CATEGORY(logTray, "clackwave.tray", QtInfoMsg)
Q_LOGGING_CATEGORY(logThemes, "clackwave.themes", QtInfoMsg)
Q_LOGGING_CATEGORY(logHotKeys, "clackwave.hotkeys", QtInfoMsg)
Q_LOGGING_CATEGORY(logUpdate, "clackwave.update", QtInfoMsg)
