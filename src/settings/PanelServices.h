#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

#include "model/SoundStyle.h"
#include "settings/SelectionCards.h"

class HotKeyManager;
class QWidget;
class SoundEngine;

// Everything the panel asks of the world outside its settings: sound, the login item, the
// clipboard, URLs, quitting, delayed work, and the pieces other parts of the app build for it.
// standard() wires the real ones around the engine and shortcut manager the application made;
// tests hand in recorders.
struct PanelServices {
    std::function<void(SoundStyle style, double position, double volume)> playSound;
    std::function<bool()> isLaunchAtLoginEnabled;
    std::function<void(bool enabled)> setLaunchAtLogin;
    std::function<void(const QString& text)> copyText;
    std::function<void(const QUrl& url)> openUrl;
    std::function<void()> quit;
    // Where the banner's second button leads: the help on giving the app access to keyboards.
    std::function<void()> openPermissionHelp;
    // Runs `work` after `seconds` on the main thread unless `context` is gone by then.
    std::function<void(double seconds, QObject* context, std::function<void()> work)> after;
    // Draws a style's still preview; without it the style cards show their dark background.
    StyleSwatchPainter paintStyleSwatch;
    // The version section, built by the updater's side; nothing is shown without it.
    std::function<QWidget*(QWidget* parent)> makeUpdateSection;
    // The shortcuts page; without it the page says shortcuts are unavailable.
    std::function<QWidget*(QWidget* parent)> makeHotKeysPage;

    static PanelServices standard(SoundEngine& sound, HotKeyManager& hotKeys);
};
