#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

#include "model/SoundStyle.h"
#include "settings/SelectionCards.h"

class QWidget;

// Everything the panel asks of the world outside its settings: sound, the login item, the
// clipboard, URLs, quitting, delayed work, and the pieces other parts of the app build for it.
// standard() wires the real ones the panel's own layers reach; the application adds those that
// sit on a backend it chooses. Tests hand in recorders.
struct PanelServices {
    // Silent without it.
    std::function<void(SoundStyle style, double position, double volume)> playSound;
    std::function<bool()> isLaunchAtLoginEnabled;
    std::function<void(bool enabled)> setLaunchAtLogin;
    std::function<void(const QString& text)> copyText;
    std::function<void(const QUrl& url)> openUrl;
    std::function<void()> quit;
    // Where the banner's second button leads: the help on giving the app access to keyboards;
    // the button does nothing without it.
    std::function<void()> openPermissionHelp;
    // Runs `work` after `seconds` on the main thread unless `context` is gone by then.
    std::function<void(double seconds, QObject* context, std::function<void()> work)> after;
    // Draws a style's still preview; without it the style cards show their dark background.
    StyleSwatchPainter paintStyleSwatch;
    // The version section, built by the updater's side; nothing is shown without it.
    std::function<QWidget*(QWidget* parent)> makeUpdateSection;
    // The shortcuts page; without it the page says shortcuts are unavailable.
    std::function<QWidget*(QWidget* parent)> makeHotKeysPage;

    // Everything but the sound, the access help, the shortcuts page and the version section.
    static PanelServices standard();
};
