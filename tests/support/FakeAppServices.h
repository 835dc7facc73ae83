#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

#include "app/AppServices.h"
#include "app/KeyboardMonitor.h"
#include "base/Scheduler.h"
#include "platform/desktop/FrontWindowWatcher.h"
#include "platform/desktop/ScreenEnvironment.h"
#include "platform/input/KeySource.h"
#include "platform/shell/OverlayHost.h"
#include "platform/shell/PanelHost.h"
#include "platform/shell/StatusItemHost.h"

// A key source that never hears anything.
class SilentKeySource final : public KeySource {
  public:
    bool hasAccess() override { return false; }
    bool start() override { return false; }
    void stop() override {}
    bool isStarted() const override { return false; }
};

// Delayed work on a clock the test moves: nothing runs until advance() passes its time.
class FakeScheduler final : public Scheduler {
  public:
    struct Task {
        double due;
        double delay;
        QPointer<QObject> context;
        std::function<void()> work;
    };
    void after(double seconds, QObject* context, std::function<void()> work) override {
        tasks.push_back({now + seconds, seconds, context, std::move(work)});
    }
    void advance(double seconds) {
        const double until = now + seconds;
        for (;;) {
            auto next =
                std::min_element(tasks.begin(), tasks.end(),
                                 [](const Task& a, const Task& b) { return a.due < b.due; });
            if (next == tasks.end() || next->due > until + 1e-9) {
                break;
            }
            Task task = std::move(*next);
            tasks.erase(next);
            now = task.due;
            if (task.context) {
                task.work();
            }
        }
        now = until;
    }
    std::vector<double> pendingDelays() const {
        std::vector<double> delays;
        for (const Task& task : tasks) {
            delays.push_back(task.delay);
        }
        return delays;
    }
    double now = 0;
    std::vector<Task> tasks;
};

class FakeScreens final : public ScreenEnvironment {
  public:
    QList<DesktopScreen> screens() const override { return list; }
    std::optional<DesktopScreen> mainScreen() const override {
        if (list.isEmpty()) {
            return std::nullopt;
        }
        return list.first();
    }
    QPoint pointer() const override { return pointerAt; }
    void changed() { emit screenParametersChanged(); }

    QList<DesktopScreen> list{DesktopScreen{1, QRect(0, 0, 1440, 900), QRect(0, 24, 1440, 876)}};
    QPoint pointerAt{100, 100};
};

class FakeFrontWindows final : public FrontWindowWatcher {
  public:
    std::optional<WindowOwner> frontApplication() const override { return front; }
    std::optional<quint64> ownClient() const override { return client; }
    std::optional<QList<DesktopWindow>> onScreenWindows() const override { return windows; }
    QList<DesktopDock> docks() const override { return dockList; }
    void activate() { emit activeWindowChanged(); }
    void changeFrontWindow() { emit frontWindowChanged(); }

    std::optional<WindowOwner> front;
    std::optional<quint64> client;
    std::optional<QList<DesktopWindow>> windows;
    QList<DesktopDock> dockList;
};

class FakeOverlay final : public OverlayHost {
  public:
    explicit FakeOverlay(QStringList& log, QRect frame) : m_log(log), m_frame(frame) {}
    void setFrame(const QRect& frame) override {
        m_frame = frame;
        ++frameChanges;
    }
    QRect frame() const override { return m_frame; }
    void showOverlay() override {
        m_log << "overlay.showOverlay";
        shown = true;
    }
    void hideOverlay() override { shown = false; }
    bool isShown() const override { return shown; }

    bool shown = false;
    int frameChanges = 0;

  private:
    QStringList& m_log;
    QRect m_frame;
};

class FakeStatusItem final : public StatusItemHost {
  public:
    bool hasButton() const override { return button; }
    void setSymbol(const QString& name, bool dimmed) override {
        symbol = name;
        appearsDisabled = dimmed;
    }
    QString title() const override { return m_title; }
    void setTitle(const QString& title) override {
        m_title = title;
        ++titleWrites;
    }
    void hop(double seconds) override {
        ++hops;
        lastHopSeconds = seconds;
    }
    void popUpMenu(const QList<StatusMenuEntry>& entries) override { menu = entries; }
    std::optional<QRect> buttonGeometry() const override { return geometry; }

    void leftClick() { emit leftClicked(); }
    void rightClick() { emit rightClicked(); }

    bool button = true;
    std::optional<QRect> geometry = QRect(1400, 0, 24, 24);
    QString symbol;
    bool appearsDisabled = false;
    QString m_title;
    int titleWrites = 0;
    int hops = 0;
    double lastHopSeconds = 0;
    QList<StatusMenuEntry> menu;
};

class FakePanel final : public PanelHost {
  public:
    FakePanel(const PanelContents& contents, QSize size)
        : contents(contents), size(size), m_content(std::make_unique<QWidget>()) {
        watchedContent = m_content.get();
    }
    bool isShown() const override { return shown; }
    void showRelativeTo(const QRect& rect) override {
        anchor = rect;
        shown = true;
    }
    void closePanel() override {
        if (shown) {
            shown = false;
            emit didClose();
        }
    }
    QWidget* content() const override { return m_content.get(); }
    void releaseContent() override { m_content.reset(); }
    void setStatusItemArea(const QRect& area) override { statusItemArea = area; }
    // The panel holds the pointer; a right click on the status item arrives through it.
    void rightClickStatusItem() { emit statusItemRightClicked(); }

    PanelContents contents;
    QRect statusItemArea;
    QSize size;
    bool shown = false;
    QRect anchor;
    QPointer<QWidget> watchedContent;

  private:
    std::unique_ptr<QWidget> m_content;
};

// Records every call the delegate makes outside itself, in order.
class FakeAppServices final : public AppServices {
  public:
    Scheduler& scheduler() override { return schedulerFake; }
    ScreenEnvironment& screens() override { return screensFake; }
    FrontWindowWatcher& frontWindows() override { return frontFake; }
    std::unique_ptr<OverlayHost> makeOverlayWindow(EqualizerModel&, AppSettings&,
                                                   const QRect& frame) override {
        log << "makeOverlayWindow";
        auto overlay = std::make_unique<FakeOverlay>(log, frame);
        overlayFake = overlay.get();
        return overlay;
    }
    std::unique_ptr<StatusItemHost> makeStatusItem() override {
        log << "makeStatusItem";
        if (!trayAvailable) {
            return nullptr;
        }
        if (realStatusItem) {
            return realStatusItem();
        }
        auto item = std::make_unique<FakeStatusItem>();
        statusFake = item.get();
        return item;
    }
    std::unique_ptr<PanelHost> makePanelWindow(const PanelContents& contents,
                                               const QSize& size) override {
        log << "makePanelWindow";
        if (realPanel) {
            return realPanel(contents, size);
        }
        auto panel = std::make_unique<FakePanel>(contents, size);
        panels.push_back(panel.get());
        return panel;
    }
    qint64 processId() const override { return ownPid; }
    bool reduceMotion() const override { return reduceMotionOn; }
    bool launchAtLoginEnabled() const override { return launchAtLogin; }
    void setLaunchAtLoginEnabled(bool enabled) override { launchAtLogin = enabled; }
    void copyTextToClipboard(const QString& text) override { clipboard = text; }
    double randomUniform(double low, double high) override {
        draws.push_back({low, high});
        return low + (high - low) * 0.25;
    }
    void quitApplication() override { log << "quit"; }

    void startThemeCatalogue() override { log << "startThemeCatalogue"; }
    std::unique_ptr<KeyboardMonitor> makeKeyboardMonitor(EqualizerModel& model,
                                                         AppSettings& settings) override {
        log << "makeKeyboardMonitor";
        return std::make_unique<KeyboardMonitor>(model, settings,
                                                 std::make_unique<SilentKeySource>(),
                                                 [](SoundStyle, double, double) {});
    }
    void startKeyboardMonitor(KeyboardMonitor&) override {
        log << (listenAccess ? "startKeyTap" : "startPermissionPolling");
        monitorRunning = listenAccess;
    }
    bool isKeyboardMonitorRunning(const KeyboardMonitor&) const override { return monitorRunning; }
    void requestKeyboardAccess(KeyboardMonitor&) override { log << "requestKeyboardAccess"; }

    void playSound(SoundStyle sound, double position, double volume) override {
        played.push_back({sound, position, volume});
    }
    void prepareSound(SoundStyle sound) override { prepared.push_back(sound); }
    void stopSound() override {
        log << "stopSound";
        ++stops;
    }
    void checkForUpdatesOnLaunch() override { log << "checkForUpdatesOnLaunch"; }
    std::optional<QString> availableUpdateVersion() const override { return updateVersion; }
    void setHotKeyHandler(std::function<void(HotKeyAction)> handler) override {
        log << "setHotKeyHandler";
        hotKeyHandler = std::move(handler);
    }
    void showShareWindow(TypingStats&, AppSettings&) override { log << "showShareWindow"; }

    // When set, the status item is built by it instead of as a fake.
    std::function<std::unique_ptr<StatusItemHost>()> realStatusItem;
    // When set, panels are built by it instead of as fakes: a real popup with a real view.
    std::function<std::unique_ptr<PanelHost>(const PanelContents&, QSize)> realPanel;

    void offerUpdate(std::optional<QString> version) {
        updateVersion = std::move(version);
        emit updateStateChanged();
    }

    struct Played {
        SoundStyle sound;
        double position;
        double volume;
    };

    FakeScheduler schedulerFake;
    FakeScreens screensFake;
    FakeFrontWindows frontFake;
    FakeOverlay* overlayFake = nullptr;
    FakeStatusItem* statusFake = nullptr;
    std::vector<QPointer<FakePanel>> panels;
    QStringList log;
    bool trayAvailable = true;
    bool listenAccess = true;
    bool monitorRunning = false;
    bool reduceMotionOn = false;
    bool launchAtLogin = false;
    qint64 ownPid = 4242;
    QString clipboard;
    std::vector<std::pair<double, double>> draws;
    std::vector<Played> played;
    std::vector<SoundStyle> prepared;
    int stops = 0;
    std::optional<QString> updateVersion;
    std::function<void(HotKeyAction)> hotKeyHandler;
};
