#pragma once

#include <QObject>
#include <QPointer>
#include <Qt>

class AppSettings;
class SharePreview;
class TypingStats;
class WindowManagerHints;
class QWidget;

// Opens the share window and keeps at most one: a new show() closes the open window first.
// The controller lives as long as its window.
class ShareCardWindowController : public QObject {
    Q_OBJECT
  public:
    // The statistics and settings must outlive the window (the application's own do). `hints`,
    // where the window manager reads them, keep the window from being resized (none: Qt's flags
    // alone).
    static void show(const TypingStats& stats, AppSettings& settings,
                     WindowManagerHints* hints = nullptr);
    // The controller of the open share window, or null.
    static ShareCardWindowController* current();

    // Titled and closable only: no minimise, maximise or full screen, and no resizing. A dialog
    // to the window manager, which is what keeps its minimise button away (openbox ignores the
    // Motif hints' minimise bit).
    static Qt::WindowFlags windowFlags();

    QWidget* window() const { return m_window; }
    SharePreview* preview() const { return m_preview; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ShareCardWindowController(QWidget* window, SharePreview* preview);
    void windowWillClose();

    QWidget* m_window;
    SharePreview* m_preview;
    static QPointer<ShareCardWindowController> s_current;
};
