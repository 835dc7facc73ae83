#include "app/DesktopServices.h"

#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

#include "animation/EqualizerModel.h"
#include "animation/EqualizerView.h"
#include "app/KeySession.h"
#include "app/KeyboardMonitor.h"
#include "app/SharedInstances.h"
#include "base/Localization.h"
#include "base/UniformRandom.h"
#include "hotkeys/HotKeyManager.h"
#include "model/AppSettings.h"
#include "model/ThemeStore.h"
#include "model/TypingStats.h"
#include "platform/desktop/LaunchAtLogin.h"
#include "platform/desktop/PowerSaverMonitor.h"
#include "platform/desktop/ReducedMotionMonitor.h"
#include "platform/desktop/ScreenEnvironment.h"
#include "platform/evdev/AccessHelpPage.h"
#include "platform/net/QtHttpFetcher.h"
#include "platform/shell/OverlayWindow.h"
#include "platform/shell/ShapingPresenter.h"
#include "platform/shell/ToolTipLook.h"
#include "platform/shell/TrayPanelWindow.h"
#include "platform/shell/TrayStatusItem.h"
#include "platform/store/SettingsStore.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11FrontWindowWatcher.h"
#include "platform/x11/X11OverlayShape.h"
#include "platform/x11/X11OverlayStacking.h"
#include "platform/x11/X11ShmPresenter.h"
#include "platform/x11/X11TrayColors.h"
#include "platform/x11/X11WindowHints.h"
#include "settings/HotKeySettingsPage.h"
#include "settings/PanelServices.h"
#include "settings/SettingsView.h"
#include "settings/VersionSection.h"
#include "share/ShareCardWindowController.h"
#include "sound/SoundEngine.h"
#include "update/BundleInfo.h"
#include "update/UpdateChecker.h"

namespace {

// The panel is built afresh at every opening from the objects the delegate keeps.
std::unique_ptr<QWidget> makeSettingsPanel(const PanelContents& contents) {
    KeyboardMonitor* monitor = contents.keyboardMonitor;
    PanelServices services = PanelServices::standard();
    services.playSound = [](SoundStyle style, double position, double volume) {
        SharedInstances::soundEngine().play(style, position, volume);
    };
    // No settings app grants keyboard access on Linux; the help page explains the two ways.
    services.openPermissionHelp = [] {
        const QUrl page = AccessHelpPage::url();
        if (!page.isEmpty()) {
            QDesktopServices::openUrl(page);
        }
    };
    services.makeHotKeysPage = [](QWidget* parent) -> QWidget* {
        return new HotKeySettingsPage(SharedInstances::hotKeyManager(),
                                      SharedInstances::keyboardLayout(), parent);
    };
    services.makeUpdateSection = [](QWidget* parent) -> QWidget* {
        return new VersionSection(SharedInstances::updateChecker(), parent);
    };
    SettingsView::Inputs inputs{.settings = *contents.settings,
                                .keyCaptureRunning = monitor == nullptr || monitor->isRunning(),
                                .stats = contents.stats,
                                .onShare = contents.onShare,
                                .themeStore = nullptr,
                                .presets = contents.presets,
                                .services = std::move(services)};
    auto view = std::make_unique<SettingsView>(std::move(inputs));
    if (monitor != nullptr) {
        SettingsView* panel = view.get();
        QObject::connect(monitor, &KeyboardMonitor::isRunningChanged, panel,
                         [panel, monitor] { panel->setKeyCaptureRunning(monitor->isRunning()); });
        QObject::connect(panel, &SettingsView::permissionRequested, monitor,
                         [monitor] { monitor->requestPermission(); });
    }
    return view;
}

}  // namespace

DesktopServices::DesktopServices(QObject* parent)
    : AppServices(parent),
      m_screens(std::make_unique<QtScreenEnvironment>()),
      m_powerSaver(std::make_unique<PowerSaverMonitor>()),
      m_reducedMotion(std::make_unique<ReducedMotionMonitor>()),
      m_httpFetcher(std::make_unique<QtHttpFetcher>()),
      m_themeCatalogue(std::make_unique<ThemeStore>(SettingsStore::standard(), *m_httpFetcher)) {
    // Before the tray icon exists: its tip under X11 is one of Qt's.
    ToolTipLook::applyDark();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_windowHints = std::make_unique<X11WindowHints>();
        auto watcher = std::make_unique<X11FrontWindowWatcher>();
        if (watcher->isConnected()) {
            m_frontWindows = std::move(watcher);
        }
    }
    if (!m_frontWindows) {
        m_frontWindows = std::make_unique<NullFrontWindowWatcher>();
    }
}

DesktopServices::~DesktopServices() = default;

bool DesktopServices::x11DisplayAnswers() {
    return X11Connection::displayAnswers();
}

ScreenEnvironment& DesktopServices::screens() {
    return *m_screens;
}

std::unique_ptr<OverlayHost> DesktopServices::makeOverlayWindow(EqualizerModel& model,
                                                                AppSettings& settings,
                                                                const QRect& frame) {
    auto view = std::make_unique<EqualizerView>(model, settings, *m_powerSaver);
    OverlayStacking::Factory makeStacking;
    std::shared_ptr<OverlayShape> shape;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto x11Shape = std::make_shared<X11OverlayShape>();
        std::unique_ptr<FramePresenter> presenter = X11ShmPresenter::create();
        if (x11Shape->isConnected()) {
            shape = x11Shape;
            // Frames Qt's backing store shows instead are never cut to their light: without
            // a compositor such an overlay shows nothing rather than a black strip.
            if (presenter) {
                presenter = std::make_unique<ShapingPresenter>(std::move(presenter), shape);
            }
        }
        view->presentThrough(std::move(presenter));
        makeStacking = [](quint32 window) { return std::make_unique<X11OverlayStacking>(window); };
    }
    return std::make_unique<OverlayWindow>(std::move(view), frame, std::move(makeStacking),
                                           std::move(shape));
}

std::unique_ptr<StatusItemHost> DesktopServices::makeStatusItem() {
    return std::make_unique<TrayStatusItem>(m_scheduler, QDBusConnection::sessionBus(),
                                            std::make_unique<X11TrayColors>());
}

std::unique_ptr<PanelHost> DesktopServices::makePanelWindow(const PanelContents& contents,
                                                            const QSize& size) {
    // Asked at each opening: a compositor started or stopped since the last one is seen then.
    const bool blended = QGuiApplication::platformName() == QLatin1String("xcb") &&
                         X11Connection::compositingManagerRunning();
    return std::make_unique<TrayPanelWindow>(
        makeSettingsPanel(contents), size,
        blended ? TrayPanelWindow::Shadow::soft : TrayPanelWindow::Shadow::none);
}

qint64 DesktopServices::processId() const {
    return static_cast<qint64>(::getpid());
}

bool DesktopServices::reduceMotion() const {
    return m_reducedMotion->reduceMotion();
}

bool DesktopServices::launchAtLoginEnabled() const {
    return LaunchAtLogin::isEnabled();
}

void DesktopServices::setLaunchAtLoginEnabled(bool enabled) {
    LaunchAtLogin::setEnabled(enabled, BundleInfo::launchExecutable());
}

void DesktopServices::copyTextToClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

double DesktopServices::randomUniform(double low, double high) {
    return SystemUniformRandom::instance().uniform(low, high);
}

void DesktopServices::quitApplication() {
    QCoreApplication::quit();
}

void DesktopServices::startThemeCatalogue() {
    m_themeCatalogue->start();
}

std::unique_ptr<KeyboardMonitor> DesktopServices::makeKeyboardMonitor(EqualizerModel& model,
                                                                      AppSettings& settings) {
    return std::make_unique<KeyboardMonitor>(
        model, settings, KeySession::makeKeySource(),
        [this](SoundStyle style, double position, double volume) {
            playSound(style, position, volume);
        });
}

void DesktopServices::startKeyboardMonitor(KeyboardMonitor& monitor) {
    monitor.start();
}

bool DesktopServices::isKeyboardMonitorRunning(const KeyboardMonitor& monitor) const {
    return monitor.isRunning();
}

void DesktopServices::requestKeyboardAccess(KeyboardMonitor& monitor) {
    monitor.requestPermission();
}

void DesktopServices::playSound(SoundStyle sound, double position, double volume) {
    SharedInstances::soundEngine().play(sound, position, volume);
}

void DesktopServices::prepareSound(SoundStyle sound) {
    SharedInstances::soundEngine().prepare(sound);
}

void DesktopServices::stopSound() {
    SharedInstances::soundEngine().stop();
}

// The updater comes into being when it is first asked, as the status icon is first drawn.
UpdateChecker& DesktopServices::updater() const {
    UpdateChecker& checker = SharedInstances::updateChecker();
    if (!m_updaterConnected) {
        m_updaterConnected = true;
        connect(&checker, &UpdateChecker::stateChanged, const_cast<DesktopServices*>(this),
                &AppServices::updateStateChanged);
    }
    return checker;
}

void DesktopServices::checkForUpdatesOnLaunch() {
    updater().checkOnLaunch();
}

std::optional<QString> DesktopServices::availableUpdateVersion() const {
    const UpdateState& state = updater().state();
    if (state.kind != UpdateState::Kind::available) {
        return std::nullopt;
    }
    return state.release.version;
}

void DesktopServices::setHotKeyHandler(std::function<void(HotKeyAction)> handler) {
    SharedInstances::hotKeyManager().onAction = std::move(handler);
}

void DesktopServices::showShareWindow(TypingStats& stats, AppSettings& settings) {
    ShareCardWindowController::show(stats, settings, m_windowHints.get());
}
