#pragma once

#include <QWidget>

#include "update/UpdateState.h"

class QAbstractButton;
class QLabel;
class QVBoxLayout;
class UpdateChecker;

// The "Version" section of the settings page: the running version, the manual check button and
// a status area that follows the updater's state (progress, an offered release with its notes,
// the installed version with a relaunch button, or a failure message).
class VersionSection : public QWidget {
    Q_OBJECT

  public:
    explicit VersionSection(UpdateChecker& updater, QWidget* parent = nullptr);

    // Rebuilds the status area for a state; the updater's announcements arrive here.
    void showState(const UpdateState& state);

    QLabel* versionLabel() const { return m_versionLabel; }
    QAbstractButton* checkButton() const { return m_checkButton; }
    // "Update now" or "Reopen now" while one is shown, else null.
    QAbstractButton* actionButton() const { return m_actionButton; }
    // The texts shown in the status area, top to bottom; empty when it shows nothing.
    QStringList statusTexts() const;

  private:
    void startCheck();
    QWidget* buildStatus(const UpdateState& state);
    // Scrolls the page so the status area can be read; it sits below the fold of the panel.
    void revealStatus();

    UpdateChecker& m_updater;
    QLabel* m_versionLabel = nullptr;
    QAbstractButton* m_checkButton = nullptr;
    QAbstractButton* m_actionButton = nullptr;
    QVBoxLayout* m_statusLayout = nullptr;
    QWidget* m_status = nullptr;
    UpdateState::Kind m_shownKind = UpdateState::Kind::idle;
    class ProgressLine* m_progress = nullptr;
    // Set by the check button: what the user asked for is brought into view as it changes.
    bool m_revealStatus = false;
};
