#pragma once

#include <QList>
#include <QString>

// One keyboard-mapping preset of the panel's alignment section: a laptop size and the keyboard
// width and offset that line its keys up with the screen.
struct KeyboardPreset {
    QString label;
    QString sub;
    double width = 0.85;
    double offset = 0;

    // The four presets the app hands to the panel, sub-captions in the current language.
    static QList<KeyboardPreset> defaults();
};
