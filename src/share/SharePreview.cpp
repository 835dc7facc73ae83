#include "share/SharePreview.h"

#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSaveFile>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWindow>

#include "base/Localization.h"
#include "model/AppSettings.h"
#include "model/ThemeStore.h"
#include "platform/shell/SaveFileDialog.h"
#include "share/PosterShadow.h"
#include "share/ShareCardRenderer.h"
#include "share/SharePickers.h"

namespace {

constexpr auto kSecondaryText = "rgba(255, 255, 255, 140)";

// A label that shortens its text in the middle rather than wrap or grow.
class MiddleElidedLabel : public QLabel {
  public:
    using QLabel::QLabel;
    void setFullText(const QString& text) {
        m_full = text;
        setToolTip(text);
        refresh();
    }
    const QString& fullText() const { return m_full; }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        refresh();
    }

  private:
    void refresh() { setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, width())); }
    QString m_full;
};

QString buttonStyle(bool prominent) {
    const QString background = prominent ? "rgb(10, 132, 255)" : "rgba(255, 255, 255, 40)";
    const QString pressed = prominent ? "rgb(0, 110, 230)" : "rgba(255, 255, 255, 25)";
    return QStringLiteral(
               "QPushButton { background: %1; color: white; border: none;"
               " border-radius: 8px; padding: 7px 14px; font-size: 13px; }"
               "QPushButton:pressed { background: %2; }"
               "QPushButton:disabled { background: rgba(255, 255, 255, 18);"
               " color: rgba(255, 255, 255, 90); }")
        .arg(background, pressed);
}

}  // namespace

SharePreview::SharePreview(const TypingStats& stats, AppSettings& settings,
                           QList<AnimationStyle> styles, AnimationStyle style, Theme theme,
                           QWidget* parent)
    : QWidget(parent),
      m_stats(stats),
      m_settings(settings),
      m_catalogue(settings.themeCatalogue()),
      m_styles(std::move(styles)),
      m_style(style),
      m_theme(std::move(theme)) {
    setFixedWidth(424);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 40, 32, 24);
    column->setSpacing(16);

    m_preview = new PosterPreview(this);
    column->addWidget(m_preview, 0, Qt::AlignHCenter);

    column->addWidget(picker(AppLanguage::text("画面风格", "Style"), m_styleStrip));
    m_styleStrip->setObjectName(QStringLiteral("styleStrip"));
    m_styleStrip->row()->addStretch(1);
    for (AnimationStyle offered : m_styles) {
        auto* chip = new StyleChip(offered);
        connect(chip, &QAbstractButton::clicked, this, [this, offered] { setStyle(offered); });
        m_styleStrip->addButton(chip);
        m_chips.append(chip);
    }

    column->addWidget(picker(AppLanguage::text("配色", "Color"), m_swatchStrip));
    m_swatchStrip->setObjectName(QStringLiteral("colorStrip"));
    m_swatchRow = m_swatchStrip->row();
    rebuildSwatches();
    // A catalogue update redraws the colour row.
    connect(&m_catalogue, &ThemeStore::remoteChanged, this, &SharePreview::rebuildSwatches);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->addStretch(1);
    m_copyButton = new QPushButton;
    m_copyButton->setMinimumWidth(110);
    m_copyButton->setStyleSheet(buttonStyle(false));
    m_copyButton->setDefault(true);
    connect(m_copyButton, &QPushButton::clicked, this, &SharePreview::copy);
    m_saveButton = new QPushButton(AppLanguage::text("保存图片", "Save Image"));
    m_saveButton->setIcon(
        ShareSymbols::icon(QStringLiteral("square.and.arrow.down"), Qt::white, 14));
    m_saveButton->setMinimumWidth(110);
    m_saveButton->setStyleSheet(buttonStyle(true));
    connect(m_saveButton, &QPushButton::clicked, this, &SharePreview::save);
    buttons->addWidget(m_copyButton);
    buttons->addWidget(m_saveButton);
    buttons->addStretch(1);
    column->addLayout(buttons);

    m_caption = new MiddleElidedLabel;
    m_caption->setAlignment(Qt::AlignHCenter);
    m_caption->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(kSecondaryText));
    column->addWidget(m_caption);

    refreshControls();
    rerender();
}

QWidget* SharePreview::picker(const QString& title, PickerStrip*& strip) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    auto* label = new QLabel(title);
    label->setStyleSheet(
        QStringLiteral("font-size: 10px; font-weight: 600; color: %1;").arg(kSecondaryText));
    layout->addWidget(label);

    strip = new PickerStrip;
    strip->setFixedHeight(40);
    layout->addWidget(strip);
    return box;
}

void SharePreview::rebuildSwatches() {
    for (ColorSwatch* swatch : m_swatches) {
        m_swatchRow->removeWidget(swatch);
        swatch->deleteLater();
    }
    m_swatches.clear();
    while (QLayoutItem* item = m_swatchRow->takeAt(0)) {
        delete item;  // the stretch; the swatches are gone already
    }
    QList<Theme> themes = Theme::builtIn();
    themes.append(m_catalogue.remote());
    m_swatchRow->addStretch(1);
    for (const Theme& offered : themes) {
        auto* swatch = new ColorSwatch(offered);
        connect(swatch, &QAbstractButton::clicked, this, [this, offered] { setTheme(offered); });
        m_swatchStrip->addButton(swatch);
        m_swatches.append(swatch);
    }
    refreshControls();
}

void SharePreview::setStyle(AnimationStyle style) {
    if (style == m_style) {
        return;
    }
    m_style = style;
    refreshControls();
    rerender();
}

void SharePreview::setTheme(const Theme& theme) {
    if (theme == m_theme) {
        return;
    }
    m_theme = theme;
    refreshControls();
    rerender();
}

void SharePreview::rerender() {
    m_image = ShareCardRenderer::render(m_stats, m_settings, m_style, m_theme);
    ++m_renderCount;
    m_preview->setImage(m_image.value_or(QImage()));
    refreshControls();
    emit rendered();
}

void SharePreview::copy() {
    if (!m_image) {
        return;
    }
    QGuiApplication::clipboard()->setImage(*m_image);
    setCopied(true);
    // Each copy schedules its own reset; none is cancelled.
    copiedResetScheduler()->after(copiedMs / 1000.0, this, [this] { setCopied(false); });
}

void SharePreview::save() {
    if (!m_image) {
        return;
    }
    const auto png = ShareCardRenderer::pngData(*m_image);
    if (!png) {
        return;
    }
    const QString proposed = QDir(saveFolder()).filePath(proposedFileName());
    // The window may be closed (and this with it) while the dialog waits.
    const QPointer<SharePreview> alive(this);
    QString path = saveLocationChooser()(window(), proposed);
    if (alive == nullptr || path.isEmpty()) {
        return;
    }
    // Only PNG is offered, so a name typed without the suffix still becomes a PNG file.
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".png");
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(*png);
        file.commit();
    }
    m_savedPath = QFileInfo(path).fileName();
    refreshControls();
}

QString SharePreview::saveFolder() {
    // Qt names ~/Pictures even where the folder was never made, and its file dialog then opens
    // in the working directory instead.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) {
        return pictures;
    }
    return QDir::homePath();
}

QString SharePreview::proposedFileName() {
    return QStringLiteral("Clackwave-") +
           QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".png");
}

Scheduler*& SharePreview::copiedResetScheduler() {
    static QtScheduler standard;
    static Scheduler* scheduler = &standard;
    return scheduler;
}

SharePreview::SaveLocationChooser& SharePreview::saveLocationChooser() {
    static SaveLocationChooser chooser = [](QWidget* parent, const QString& proposed) {
        const SaveFileRequest request{AppLanguage::text("保存图片", "Save Image"), proposed,
                                      QStringLiteral("PNG"), QStringLiteral("*.png"),
                                      QStringLiteral("image/png")};
        return SaveFileDialog::ask(parent, request, &SaveFileDialog::sessionPortal());
    };
    return chooser;
}

void SharePreview::setCopied(bool copied) {
    if (m_copied == copied) {
        return;
    }
    m_copied = copied;
    refreshControls();
    emit copiedChanged(copied);
}

QString SharePreview::copyButtonText() const {
    return m_copied ? AppLanguage::text("已复制", "Copied")
                    : AppLanguage::text("复制图片", "Copy Image");
}

QString SharePreview::captionText() const {
    if (m_savedPath) {
        return AppLanguage::text("已保存到 ", "Saved to ") + *m_savedPath;
    }
    return AppLanguage::text("1080 × 1440 · 适合小红书、朋友圈",
                             "1080 × 1440 · Perfect for Instagram & stories");
}

void SharePreview::refreshControls() {
    for (StyleChip* chip : m_chips) {
        chip->setSelected(chip->style() == m_style);
    }
    for (ColorSwatch* swatch : m_swatches) {
        swatch->setSelected(swatch->theme() == m_theme);
    }
    if (m_copyButton == nullptr) {
        return;
    }
    m_copyButton->setText(copyButtonText());
    m_copyButton->setIcon(ShareSymbols::icon(
        m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), Qt::white, 14));
    m_copyButton->setEnabled(m_image.has_value());
    m_saveButton->setEnabled(m_image.has_value());
    static_cast<MiddleElidedLabel*>(m_caption)->setFullText(captionText());
}

void SharePreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The chosen style may lie past the strip's visible part; it opens scrolled to it, and the
    // keyboard starts there too (Return on it changes nothing).
    for (StyleChip* chip : m_chips) {
        if (chip->isSelected()) {
            m_styleStrip->reveal(chip);
            chip->setFocus(Qt::OtherFocusReason);
        }
    }
}

void SharePreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window()->windowHandle() != nullptr) {
        window()->windowHandle()->startSystemMove();
    }
    QWidget::mousePressEvent(event);
}

void SharePreview::paintEvent(QPaintEvent*) {
    // The preview's drop shadow lies outside its own bounds, so the window draws it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(m_preview->geometry()), 18, 18);
    PosterShadow::draw(painter, card, QColor(0, 0, 0, 128), 30, QPointF(0, 16));
}
