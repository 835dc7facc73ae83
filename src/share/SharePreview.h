#pragma once

#include <QImage>
#include <QList>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "base/Scheduler.h"
#include "model/AnimationStyle.h"
#include "model/Theme.h"

class AppSettings;
class ColorSwatch;
class PickerStrip;
class PosterPreview;
class QHBoxLayout;
class QLabel;
class StyleChip;
class ThemeStore;
class TypingStats;

// The share window's content: the poster, a style picker, a colour picker, Copy and Save, and a
// caption. The choices here are the window's own; the application's settings are only read.
class SharePreview : public QWidget {
    Q_OBJECT
  public:
    SharePreview(const TypingStats& stats, AppSettings& settings, QList<AnimationStyle> styles,
                 AnimationStyle style, Theme theme, QWidget* parent = nullptr);

    AnimationStyle style() const { return m_style; }
    const Theme& theme() const { return m_theme; }
    const std::optional<QImage>& image() const { return m_image; }
    bool copied() const { return m_copied; }
    const std::optional<QString>& savedPath() const { return m_savedPath; }
    int renderCount() const { return m_renderCount; }

    void setStyle(AnimationStyle style);
    void setTheme(const Theme& theme);

    void rerender();
    void copy();
    void save();

    QString copyButtonText() const;
    QString captionText() const;

    // How long Copy confirms itself.
    static constexpr int copiedMs = 1600;

    // Asks where to save, given the proposed path; empty means cancelled. Tests replace it.
    using SaveLocationChooser = std::function<QString(QWidget* parent, const QString& proposed)>;
    static SaveLocationChooser& saveLocationChooser();
    // Runs the confirmation's reset; tests put a scheduler of their own in its place.
    static Scheduler*& copiedResetScheduler();
    // "Clackwave-yyyyMMdd.png" for today.
    static QString proposedFileName();
    // Where the save dialog starts: the Pictures folder of the XDG user dirs, else home.
    static QString saveFolder();

  signals:
    void rendered();
    void copiedChanged(bool copied);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The window moves when its background is dragged.
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QWidget* picker(const QString& title, PickerStrip*& strip);
    void rebuildSwatches();
    void setCopied(bool copied);
    void refreshControls();

    const TypingStats& m_stats;
    AppSettings& m_settings;
    ThemeStore& m_catalogue;
    QList<AnimationStyle> m_styles;
    AnimationStyle m_style;
    Theme m_theme;
    std::optional<QImage> m_image;
    bool m_copied = false;
    std::optional<QString> m_savedPath;
    int m_renderCount = 0;

    PosterPreview* m_preview = nullptr;
    QList<StyleChip*> m_chips;
    PickerStrip* m_styleStrip = nullptr;
    PickerStrip* m_swatchStrip = nullptr;
    QHBoxLayout* m_swatchRow = nullptr;
    QList<ColorSwatch*> m_swatches;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QLabel* m_caption = nullptr;
};
