#include "settings/VersionSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "base/Localization.h"
#include "settings/PanelStyle.h"
#include "settings/PanelWidgets.h"
#include "update/UpdateChecker.h"

// A thin determinate bar: the track, and the done part over it.
class ProgressLine : public QWidget {
  public:
    explicit ProgressLine(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setFraction(double fraction) {
        fraction = std::clamp(fraction, 0.0, 1.0);
        if (fraction != m_fraction) {
            m_fraction = fraction;
            update();
        }
    }
    double fraction() const { return m_fraction; }
    QSize sizeHint() const override { return {100, 4}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(0, 0.5, 0, -0.5);
        const double radius = track.height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(PanelStyle::white(0.12));
        painter.drawRoundedRect(track, radius, radius);
        if (m_fraction > 0) {
            painter.setBrush(PanelStyle::blue());
            QRectF done = track;
            done.setWidth(std::max(track.height(), track.width() * m_fraction));
            painter.drawRoundedRect(done, radius, radius);
        }
    }

  private:
    double m_fraction = 0.0;
};

namespace {

// The mini indeterminate indicator: an arc that turns, and only while it is on screen.
class Spinner : public QWidget {
  public:
    explicit Spinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(12, 12);
        m_timer.setInterval(1000 / 30);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 12) % 360;
            update();
        });
    }

  protected:
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(QPen(PanelStyle::white(0.15), 1.6));
        painter.drawEllipse(box);
        painter.setPen(QPen(PanelStyle::white(0.6), 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(box, -m_angle * 16, 100 * 16);
    }

  private:
    QTimer m_timer;
    int m_angle = 0;
};

// The rounded, tinted frame around an offered release or a finished installation.
RoundedCard* tintedBox(const QColor& tint, double edgeOpacity, QWidget* parent) {
    return new RoundedCard({.cornerRadius = 10,
                            .fill = PanelStyle::withOpacity(tint, 0.08),
                            .edge = PanelStyle::withOpacity(tint, edgeOpacity),
                            .edgeWidth = 0.8},
                           parent);
}

QLabel* wrappingLabel(const QString& text, double pointSize, const QColor& color, QWidget* parent) {
    QLabel* label = PanelStyle::label(text, PanelStyle::font(pointSize), color, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

PanelButton* pillButton(const QString& text, QWidget* parent) {
    PanelButton::Look look;
    look.pointSize = 11;
    look.weight = QFont::Medium;
    look.color = PanelStyle::primary();
    look.fill = PanelStyle::white(0.12);
    look.edge = PanelStyle::white(0.16);
    look.edgeWidth = 0.6;
    look.cornerRadius = -1;
    look.padding = QMargins(12, 5, 12, 5);
    return new PanelButton(text, look, parent);
}

// A symbol followed by a text, centred on one line.
QWidget* symbolRow(const QString& symbol, const QColor& symbolColor, QLabel* text,
                   double symbolSize, int spacing, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(new SymbolView(symbol, symbolSize, symbolColor, row), 0, Qt::AlignVCenter);
    text->setParent(row);
    layout->addWidget(text, 1, Qt::AlignVCenter);
    return row;
}

QWidget* busyRow(const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new Spinner(row), 0, Qt::AlignVCenter);
    layout->addWidget(PanelStyle::label(text, PanelStyle::font(10), PanelStyle::tertiary(), row), 1,
                      Qt::AlignVCenter);
    return row;
}

}  // namespace

VersionSection::VersionSection(UpdateChecker& updater, QWidget* parent)
    : QWidget(parent), m_updater(updater) {
    using namespace PanelStyle;
    setObjectName(QStringLiteral("versionSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(sectionTitle("版本", "Version", this));

    auto* versionRow = new QHBoxLayout();
    versionRow->setSpacing(8);
    m_versionLabel = label(
        AppLanguage::text("当前版本", "Version") + QLatin1Char(' ') + updater.currentVersion(),
        PanelStyle::font(12), secondary(), this);
    versionRow->addWidget(m_versionLabel, 0, Qt::AlignVCenter);
    versionRow->addStretch(1);
    PanelButton::Look plain;
    plain.pointSize = 11;
    plain.color = secondary();
    auto* check = new PanelButton(AppLanguage::text("检查更新", "Check for updates"), plain, this);
    check->setObjectName(QStringLiteral("checkForUpdatesButton"));
    connect(check, &QAbstractButton::clicked, this, &VersionSection::startCheck);
    m_checkButton = check;
    versionRow->addWidget(check, 0, Qt::AlignVCenter);
    column->addLayout(versionRow);

    m_statusLayout = new QVBoxLayout();
    m_statusLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_statusLayout);

    connect(&updater, &UpdateChecker::stateChanged, this, &VersionSection::showState);
    showState(updater.state());
}

void VersionSection::startCheck() {
    m_revealStatus = true;
    m_updater.defaults().remove(QString::fromLatin1(UpdateChecker::kLastCheckKey));
    QTimer::singleShot(0, &m_updater, &UpdateChecker::check);
}

void VersionSection::showState(const UpdateState& state) {
    m_checkButton->setEnabled(!state.isBusy());
    // Progress reports come often; move the bar instead of rebuilding the view.
    if (state.kind == UpdateState::Kind::downloading && m_shownKind == state.kind && m_progress) {
        m_progress->setFraction(state.fraction);
        return;
    }
    if (m_status) {
        m_status->hide();
        m_status->deleteLater();
        m_status = nullptr;
    }
    m_actionButton = nullptr;
    m_progress = nullptr;
    m_shownKind = state.kind;
    m_status = buildStatus(state);
    if (m_status) {
        m_statusLayout->addWidget(m_status);
        if (m_revealStatus) {
            // After the layouts have placed the new status.
            QTimer::singleShot(0, m_status, [this] { revealStatus(); });
        }
    }
}

void VersionSection::revealStatus() {
    QScrollArea* area = nullptr;
    for (QWidget* up = parentWidget(); up != nullptr && area == nullptr; up = up->parentWidget()) {
        area = qobject_cast<QScrollArea*>(up);
    }
    if (area == nullptr || m_status == nullptr || area->widget() == nullptr) {
        return;
    }
    if (QLayout* layout = area->widget()->layout()) {
        layout->activate();
    }
    area->ensureWidgetVisible(m_status, 0, 12);
}

QWidget* VersionSection::buildStatus(const UpdateState& state) {
    using namespace PanelStyle;
    using Kind = UpdateState::Kind;
    switch (state.kind) {
        case Kind::idle:
            return nullptr;
        case Kind::checking:
            return busyRow(AppLanguage::text("正在检查…", "Checking…"), this);
        case Kind::installing:
            return busyRow(AppLanguage::text("正在安装…", "Installing…"), this);
        case Kind::upToDate: {
            QLabel* text = label(AppLanguage::text("已是最新版本", "You're up to date"),
                                 PanelStyle::font(10), withOpacity(green(), 0.9));
            return symbolRow(QStringLiteral("checkmark.circle.fill"), withOpacity(green(), 0.9),
                             text, 10, 4, this);
        }
        case Kind::downloading: {
            auto* box = new QWidget(this);
            auto* layout = new QVBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(5);
            layout->addWidget(label(AppLanguage::text("正在下载…", "Downloading…"),
                                    PanelStyle::font(10), secondary(), box));
            m_progress = new ProgressLine(box);
            m_progress->setFraction(state.fraction);
            layout->addWidget(m_progress);
            return box;
        }
        case Kind::available: {
            const UpdateRelease release = state.release;
            auto* box = tintedBox(cyan(), 0.2, this);
            auto* layout = new QVBoxLayout(box);
            layout->setContentsMargins(12, 12, 12, 12);
            layout->setSpacing(8);
            const QString heading =
                AppLanguage::isChinese()
                    ? QStringLiteral("有新版本 ") + release.version
                    : QStringLiteral("Version ") + release.version + QStringLiteral(" available");
            QLabel* title = label(heading, PanelStyle::font(12, QFont::Medium), primary());
            layout->addWidget(
                symbolRow(QStringLiteral("arrow.down.circle.fill"), cyan(), title, 12, 6, box));
            layout->addWidget(wrappingLabel(
                AppLanguage::isChinese() ? release.notes : release.notesEn, 10, secondary(), box));
            PanelButton* update = pillButton(AppLanguage::text("立即更新", "Update now"), box);
            update->setObjectName(QStringLiteral("updateNowButton"));
            connect(update, &QAbstractButton::clicked, this, [this, release] {
                QTimer::singleShot(0, &m_updater, [updater = &m_updater, release] {
                    updater->downloadAndInstall(release);
                });
            });
            layout->addWidget(update, 0, Qt::AlignLeft);
            m_actionButton = update;
            return box;
        }
        case Kind::installed: {
            auto* box = tintedBox(green(), 0.22, this);
            auto* layout = new QVBoxLayout(box);
            layout->setContentsMargins(12, 12, 12, 12);
            layout->setSpacing(8);
            QLabel* title = label(AppLanguage::text("已更新到 ", "Updated to ") + state.text,
                                  PanelStyle::font(12, QFont::Medium), green());
            layout->addWidget(
                symbolRow(QStringLiteral("checkmark.circle.fill"), green(), title, 12, 4, box));
            layout->addWidget(wrappingLabel(
                AppLanguage::text("重新打开 App 后生效。", "Reopen the app to finish."), 10,
                secondary(), box));
            PanelButton* reopen = pillButton(AppLanguage::text("立即重新打开", "Reopen now"), box);
            reopen->setObjectName(QStringLiteral("reopenNowButton"));
            connect(reopen, &QAbstractButton::clicked, &m_updater, &UpdateChecker::relaunch);
            layout->addWidget(reopen, 0, Qt::AlignLeft);
            m_actionButton = reopen;
            return box;
        }
        case Kind::failed:
            return wrappingLabel(state.text, 10, withOpacity(orange(), 0.9), this);
    }
    return nullptr;
}

QStringList VersionSection::statusTexts() const {
    QStringList texts;
    if (m_status == nullptr) {
        return texts;
    }
    if (auto* own = qobject_cast<QLabel*>(m_status)) {
        texts.append(own->text());
    }
    for (QObject* child : m_status->findChildren<QObject*>()) {
        if (auto* label = qobject_cast<QLabel*>(child)) {
            texts.append(label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            texts.append(button->text());
        }
    }
    return texts;
}
