#include "settings/SettingsView.h"

// Options structs are filled by name; the fields left out keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "base/EnumTable.h"
#include "base/Localization.h"
#include "model/AppSettings.h"
#include "model/ThemeStore.h"
#include "platform/shell/ToolTipLook.h"
#include "settings/ArrowKeyGroup.h"
#include "settings/KeyboardFocusRing.h"
#include "settings/LookPage.h"
#include "settings/PanelControl.h"
#include "settings/PanelStyle.h"
#include "settings/PanelWidgets.h"
#include "settings/SettingsPage.h"
#include "settings/SoundPage.h"
#include "settings/ToggleSwitch.h"

namespace {

// One tab of the tab bar: symbol and title over an underline, the whole rectangle clickable.
class TabButton : public PanelControl {
  public:
    TabButton(SettingsView::Tab tab, QWidget* parent) : PanelControl(parent), m_tab(tab) {
        setObjectName(QStringLiteral("tab-") + SettingsView::rawValue(tab));
        setText(SettingsView::title(tab));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(10 + 15 + 7 + 2);
    }
    void setSelected(bool selected) {
        if (m_selected != selected) {
            m_selected = selected;
            update();
        }
    }
    bool isSelected() const { return m_selected; }
    SettingsView::Tab tab() const { return m_tab; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Under the pointer a tab lifts halfway to the selected one's brightness.
        const QColor plain = m_selected ? PanelStyle::primary() : PanelStyle::tertiary();
        const QColor color = !isHovered() ? plain
                             : m_selected ? PanelStyle::hoverText(plain)
                                          : PanelStyle::secondary();
        const QFont titleFont = PanelStyle::font(12, m_selected ? QFont::DemiBold : QFont::Normal);
        const QString title = text();
        const double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(title);
        const double symbol = 12;
        const double rowWidth = symbol + 5 + titleWidth;
        const double rowTop = 10;
        const double rowHeight = 15;
        double x = (width() - rowWidth) / 2.0;
        SymbolView::paintSymbol(painter,
                                QRectF(x, rowTop + (rowHeight - symbol) / 2, symbol, symbol),
                                SettingsView::icon(m_tab), color);
        x += symbol + 5;
        painter.setFont(titleFont);
        painter.setPen(color);
        painter.drawText(QRectF(x, rowTop, titleWidth + 1, rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, title);
        if (m_selected) {
            const double underline = std::min(28.0, static_cast<double>(width()));
            const QRectF bar((width() - underline) / 2.0, rowTop + rowHeight + 7, underline, 1.5);
            painter.setPen(Qt::NoPen);
            painter.setBrush(PanelStyle::white(0.85));
            painter.drawRoundedRect(bar, 0.75, 0.75);
        }
    }

  private:
    SettingsView::Tab m_tab;
    bool m_selected = false;
};

QWidget* paddedColumn(QWidget* parent, QMargins margins, int spacing, QVBoxLayout** layout) {
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    *layout = column;
    return widget;
}

struct TabFacts {
    SettingsView::Tab tab;
    const char* raw;
    const char* chinese;
    const char* english;
    const char* icon;
};

constexpr std::array<TabFacts, SettingsView::allTabs.size()> kTabs = {{
    {SettingsView::Tab::look, "look", "外观", "Look", "sparkles"},
    {SettingsView::Tab::sound, "sound", "音效", "Sound", "waveform"},
    {SettingsView::Tab::hotkeys, "hotkeys", "快捷键", "Shortcuts", "command"},
    {SettingsView::Tab::settings, "settings", "设置", "Settings", "slider.horizontal.3"},
}};
static_assert(EnumTable::inCaseOrder(kTabs, &TabFacts::tab, SettingsView::allTabs));

}  // namespace

QString SettingsView::rawValue(Tab tab) {
    return QString::fromUtf8(EnumTable::row(kTabs, tab).raw);
}

std::optional<SettingsView::Tab> SettingsView::tabFromRawValue(const QString& raw) {
    return EnumTable::caseWith(kTabs, &TabFacts::tab, &TabFacts::raw, raw);
}

QString SettingsView::title(Tab tab) {
    const TabFacts& facts = EnumTable::row(kTabs, tab);
    return AppLanguage::text(facts.chinese, facts.english);
}

QString SettingsView::icon(Tab tab) {
    return QString::fromUtf8(EnumTable::row(kTabs, tab).icon);
}

std::optional<SettingsView::Tab> SettingsView::initialTab() {
    if (!qEnvironmentVariableIsSet("CLACKWAVE_TAB")) {
        return std::nullopt;
    }
    return tabFromRawValue(qEnvironmentVariable("CLACKWAVE_TAB"));
}

int SettingsView::maxScrollHeight(std::optional<double> visibleHeight) {
    if (!visibleHeight) {
        return 490;
    }
    const double h = *visibleHeight - 160.0;
    if (h >= 460.0) {
        return static_cast<int>(std::min(h, 640.0) - 150.0);
    }
    return 310;
}

QList<SettingsView::Preset> SettingsView::defaultPresets() {
    return KeyboardPreset::defaults();
}

SettingsView::SettingsView(Inputs inputs, QWidget* parent)
    : QWidget(parent),
      m_settings(inputs.settings),
      m_stats(inputs.stats),
      m_themeStore(inputs.themeStore ? inputs.themeStore : &inputs.settings.themeCatalogue()),
      m_onShare(std::move(inputs.onShare)),
      m_presets(std::move(inputs.presets)),
      m_services(std::move(inputs.services)),
      m_keyCaptureRunning(inputs.keyCaptureRunning) {
    setObjectName(QStringLiteral("settingsView"));
    setFixedWidth(PanelStyle::kPanelWidth);
    setAttribute(Qt::WA_StyledBackground, false);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 32));
    dark.setColor(QPalette::WindowText, PanelStyle::primary());
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::Text, PanelStyle::primary());
    dark.setColor(QPalette::ToolTipBase, QColor(44, 44, 46));
    dark.setColor(QPalette::ToolTipText, PanelStyle::primary());
    setPalette(dark);
    setAutoFillBackground(true);
    ToolTipLook::applyDark();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = buildHeader();
    column->addWidget(m_header);
    m_tabKeys = new ArrowKeyGroup(static_cast<int>(allTabs.size()),
                                  ArrowKeyGroup::Moving::focusAndPress, this);
    column->addWidget(buildTabBar());
    m_banner = buildBanner();
    m_banner->setVisible(!m_keyCaptureRunning);
    column->addWidget(m_banner);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The controls on the page take the focus, not the area around them; it scrolls to follow.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setPalette(dark);
    m_scroll->viewport()->setPalette(dark);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 2px;"
        " min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    m_scroll->setMaximumHeight(maxScrollHeight(
        screen ? std::optional<double>(screen->availableGeometry().height()) : std::nullopt));
    column->addWidget(m_scroll, 1);
    // The scroll bar lies in the page's right margin, so both margins look the same with it.
    m_scroll->viewport()->installEventFilter(this);

    column->addWidget(new Hairline(0.25 * 0.2, this));
    m_footer = buildFooter();
    column->addWidget(m_footer);
    m_focusRing = new KeyboardFocusRing(this);
    m_focusFollower = connect(qApp, &QApplication::focusChanged, this,
                              [this](QWidget*, QWidget* now) { revealFocused(now); });

    connect(&m_settings, &AppSettings::isPausedChanged, this, &SettingsView::refreshHeader);
    refreshHeader();
    setTab(Tab::look);
}

SettingsView::~SettingsView() {
    // The focus leaves the dying children while only a QWidget is left of this view.
    disconnect(m_focusFollower);
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_didApplyInitialTab) {
        return;
    }
    m_didApplyInitialTab = true;
    if (const auto initial = initialTab()) {
        setTab(*initial);
    }
    // Keys reach the panel before any control has the focus: the first Tab starts at the top.
    if (!isAncestorOf(QApplication::focusWidget())) {
        setFocus(Qt::OtherFocusReason);
    }
}

QList<QWidget*> SettingsView::keyboardOrder() const {
    // Reading order inside each band; the page scrolls, so it is ordered by its own geometry.
    const auto readingOrder = [](QWidget* root, QList<QWidget*> controls) {
        const auto place = [root](QWidget* w) {
            return QRect(w->mapTo(root, QPoint(0, 0)), w->size());
        };
        std::stable_sort(controls.begin(), controls.end(),
                         [&](QWidget* a, QWidget* b) { return place(a).top() < place(b).top(); });
        // Controls whose middles share a line form a row, read left to right.
        QList<QWidget*> ordered;
        for (qsizetype start = 0; start < controls.size();) {
            const QRect first = place(controls[start]);
            qsizetype end = start + 1;
            while (end < controls.size() && place(controls[end]).center().y() <= first.bottom()) {
                ++end;
            }
            QList<QWidget*> row = controls.mid(start, end - start);
            std::stable_sort(row.begin(), row.end(), [&](QWidget* a, QWidget* b) {
                return place(a).left() < place(b).left();
            });
            ordered.append(row);
            start = end;
        }
        return ordered;
    };
    QList<QWidget*> bands[3];
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled() ||
            !widget->isVisibleTo(this)) {
            continue;
        }
        const int band = m_page && m_page->isAncestorOf(widget) ? 1
                         : m_footer->isAncestorOf(widget)       ? 2
                                                                : 0;
        bands[band].append(widget);
    }
    QList<QWidget*> order = readingOrder(const_cast<SettingsView*>(this), bands[0]);
    if (m_page) {
        order.append(readingOrder(m_page, bands[1]));
    }
    order.append(readingOrder(const_cast<SettingsView*>(this), bands[2]));
    return order;
}

bool SettingsView::focusNextPrevChild(bool next) {
    const QList<QWidget*> order = keyboardOrder();
    if (order.isEmpty()) {
        return false;
    }
    const qsizetype count = order.size();
    const qsizetype current = order.indexOf(QApplication::focusWidget());
    const qsizetype target =
        current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : count - 1)) % count;
    order[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void SettingsView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (modifiers == Qt::ControlModifier && (key == Qt::Key_Tab || key == Qt::Key_PageDown)) {
        stepTab(1);
    } else if ((modifiers == (Qt::ControlModifier | Qt::ShiftModifier) &&
                (key == Qt::Key_Backtab || key == Qt::Key_Tab)) ||
               (modifiers == Qt::ControlModifier && key == Qt::Key_PageUp)) {
        stepTab(-1);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void SettingsView::stepTab(int step) {
    const auto count = static_cast<int>(allTabs.size());
    const int index = static_cast<int>(m_tab);
    const Tab next = allTabs[static_cast<size_t>((index + step + count) % count)];
    setTab(next);
    // The page that had the focus is gone; the keyboard goes on from the new tab.
    m_tabButtons[static_cast<qsizetype>(next)]->setFocus(Qt::TabFocusReason);
}

void SettingsView::revealFocused(QWidget* widget) {
    if (widget != nullptr && m_page && m_page->isAncestorOf(widget)) {
        // Room for the focus ring around it.
        m_scroll->ensureWidgetVisible(widget, 8, 8);
    }
}

void SettingsView::setTab(Tab tab) {
    const bool changed = m_tab != tab || !m_page;
    m_tab = tab;
    refreshTabBar();
    if (!changed) {
        return;
    }
    // A page is built each time it is shown, so its own state starts over.
    QWidget* page = buildPage(tab);
    page->setAutoFillBackground(false);
    QWidget* old = m_scroll->takeWidget();
    m_pageMargins = page->layout() ? page->layout()->contentsMargins() : QMargins();
    m_scroll->setWidget(page);
    m_page = page;
    fitPageMargins();
    if (old) {
        old->deleteLater();
    }
    emit tabChanged();
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        fitPageMargins();
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsView::fitPageMargins() {
    if (!m_page || !m_page->layout()) {
        return;
    }
    const int bar = std::max(0, m_scroll->width() - m_scroll->viewport()->width());
    QMargins margins = m_pageMargins;
    margins.setRight(std::max(0, margins.right() - bar));
    if (m_page->layout()->contentsMargins() != margins) {
        m_page->layout()->setContentsMargins(margins);
    }
}

void SettingsView::setKeyCaptureRunning(bool running) {
    if (m_keyCaptureRunning == running) {
        return;
    }
    m_keyCaptureRunning = running;
    m_banner->setVisible(!running);
}

void SettingsView::setCopied(const QString& text) {
    m_copiedText = text;
    m_showCopied = true;
    emit copiedChanged();
}

void SettingsView::setShowCopied(bool show) {
    if (m_showCopied != show) {
        m_showCopied = show;
        emit copiedChanged();
    }
}

QWidget* SettingsView::buildHeader() {
    using namespace PanelStyle;
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("panelHeader"));
    // Header, tab bar and footer keep their height; only the scrolled page gives way.
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(10);

    auto* logo = new GradientSymbolView(QStringLiteral("waveform"), 20, cyan(), blue(), header);
    row->addWidget(logo);

    auto* names = new QVBoxLayout();
    names->setSpacing(1);
    names->addWidget(PanelStyle::label(QStringLiteral("Clackwave"),
                                       PanelStyle::font(15, QFont::Bold), primary(), header));
    m_statusLine = PanelStyle::label(QString(), PanelStyle::font(10), secondary(), header);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    names->addWidget(m_statusLine);
    row->addLayout(names);
    row->addStretch(1);

    m_pauseSwitch = new ToggleSwitch(header);
    m_pauseSwitch->setObjectName(QStringLiteral("pauseSwitch"));
    connect(m_pauseSwitch, &ToggleSwitch::clicked, this, [this](bool on) {
        m_settings.setIsPaused(!on);
        m_settings.save();
        refreshHeader();
    });
    row->addWidget(m_pauseSwitch, 0, Qt::AlignVCenter);
    return header;
}

void SettingsView::refreshHeader() {
    const bool paused = m_settings.isPaused();
    m_statusLine->setText(
        paused ? AppLanguage::text("已暂停", "Paused")
               : AppLanguage::text("桌面键盘可视化", "Keyboard visualizer for your desktop"));
    PanelStyle::setLabelColor(m_statusLine,
                              paused ? PanelStyle::orange() : PanelStyle::secondary());
    m_pauseSwitch->setChecked(!paused);
    m_pauseSwitch->setToolTip(paused ? AppLanguage::text("恢复动画", "Resume animation")
                                     : AppLanguage::text("暂停动画", "Pause animation"));
}

QWidget* SettingsView::buildTabBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("tabBar"));
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    for (Tab tab : allTabs) {
        auto* button = new TabButton(tab, bar);
        connect(button, &TabButton::clicked, this, [this, tab] { setTab(tab); });
        m_tabButtons.append(button);
        m_tabKeys->append(button);
        row->addWidget(button, 1);
    }
    column->addLayout(row);
    column->addWidget(new Hairline(0.06, bar));
    return bar;
}

void SettingsView::refreshTabBar() {
    for (int i = 0; i < m_tabButtons.size(); ++i) {
        static_cast<TabButton*>(m_tabButtons[i])->setSelected(allTabs[i] == m_tab);
    }
}

QWidget* SettingsView::buildBanner() {
    using namespace PanelStyle;
    QVBoxLayout* column = nullptr;
    auto* banner = paddedColumn(this, QMargins(18, 12, 18, 12), 8, &column);
    banner->setObjectName(QStringLiteral("permissionBanner"));
    banner->setAutoFillBackground(true);
    QPalette palette = banner->palette();
    palette.setColor(QPalette::Window, QColor(30 + 18, 30 + 11, 32 - 2));  // orange at 8 %
    banner->setPalette(palette);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(6);
    titleRow->addWidget(
        new SymbolView(QStringLiteral("keyboard.badge.ellipsis"), 13, primary(), banner));
    titleRow->addWidget(
        PanelStyle::label(AppLanguage::text("需要「键盘访问」权限", "Keyboard Access Required"),
                          PanelStyle::font(13, QFont::DemiBold), primary(), banner));
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    auto* explanation = PanelStyle::label(
        AppLanguage::text("Clackwave 仅读取按键的键位，用来决定动画出现在屏幕的哪个位置。"
                          "不会读取输入的文字，不记录、不上传任何内容，也不需要联网。",
                          "Clackwave only reads which key was pressed to decide where the "
                          "animation appears. It never reads what you type, never records or "
                          "uploads anything, and needs no internet."),
        PanelStyle::font(10), secondary(), banner);
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    auto* allow = new PanelButton(AppLanguage::text("授权", "Allow"),
                                  {.pointSize = 11,
                                   .weight = QFont::Medium,
                                   .color = Qt::white,
                                   .fill = blue(),
                                   .cornerRadius = 5,
                                   .padding = QMargins(10, 3, 10, 3)},
                                  banner);
    allow->setObjectName(QStringLiteral("allowButton"));
    connect(allow, &PanelButton::clicked, this, &SettingsView::permissionRequested);
    auto* open = new PanelButton(AppLanguage::text("查看授权说明", "Open Access Guide"),
                                 {.pointSize = 11,
                                  .color = primary(),
                                  .fill = white(0.14),
                                  .cornerRadius = 5,
                                  .padding = QMargins(10, 3, 10, 3)},
                                 banner);
    open->setObjectName(QStringLiteral("openSettingsButton"));
    connect(open, &PanelButton::clicked, this, [this] {
        if (m_services.openPermissionHelp) {
            m_services.openPermissionHelp();
        }
    });
    buttons->addWidget(allow);
    buttons->addWidget(open);
    buttons->addStretch(1);
    column->addLayout(buttons);

    column->addWidget(
        PanelStyle::label(AppLanguage::text("授权后动画会自动生效，无需重启。",
                                            "Animations start right away — no restart needed."),
                          PanelStyle::font(9), tertiary(), banner));
    return banner;
}

QWidget* SettingsView::buildFooter() {
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("panelFooter"));
    footer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto* quit = new PanelButton(AppLanguage::text("退出 Clackwave", "Quit Clackwave"),
                                 {.symbol = QStringLiteral("power"),
                                  .pointSize = 12,
                                  .color = PanelStyle::secondary(),
                                  .padding = QMargins(18, 12, 18, 12)},
                                 footer);
    quit->setObjectName(QStringLiteral("quitButton"));
    connect(quit, &PanelButton::clicked, this, [this] {
        if (m_services.quit) {
            m_services.quit();
        }
    });
    row->addWidget(quit);
    return footer;
}

QWidget* SettingsView::buildPage(Tab tab) {
    switch (tab) {
        case Tab::look:
            return new LookPage(*this);
        case Tab::sound:
            return new SoundPage(*this);
        case Tab::hotkeys: {
            QVBoxLayout* column = nullptr;
            auto* page = paddedColumn(nullptr, QMargins(22, 18, 22, 18), 0, &column);
            page->setObjectName(QStringLiteral("hotkeysPage"));
            if (m_services.makeHotKeysPage) {
                column->addWidget(m_services.makeHotKeysPage(page));
            }
            column->addStretch(1);
            return page;
        }
        case Tab::settings:
            return new SettingsPage(*this);
    }
    return new QWidget();
}
