#pragma once

#include <QList>
#include <QWidget>

#include "model/SoundStyle.h"

class SettingsView;
class SliderRow;
class QAbstractButton;

// The sound page: fifteen sound chips in rows of five, each playing a short preview when picked,
// and the volume slider while a sound is chosen.
class SoundPage : public QWidget {
    Q_OBJECT

  public:
    explicit SoundPage(SettingsView& view, QWidget* parent = nullptr);

    const QList<QAbstractButton*>& chips() const { return m_chips; }
    SliderRow* volumeRow() const { return m_volumeRow; }

    // Where the preview notes of a sound sound, left to right.
    static QList<double> previewPositions(SoundStyle style);
    static constexpr double kNoteSpacingSeconds = 0.12;

  private:
    void tapChip(SoundStyle style);
    void previewSound(SoundStyle style);
    void refresh();

    SettingsView& m_view;
    QList<QAbstractButton*> m_chips;
    SliderRow* m_volumeRow = nullptr;
};
