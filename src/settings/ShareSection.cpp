#include "settings/ShareSection.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "base/Localization.h"
#include "model/TypingStats.h"
#include "settings/PanelControl.h"
#include "settings/PanelStyle.h"
#include "settings/PanelWidgets.h"
#include "settings/SettingsView.h"
#include "share/ShareText.h"

namespace {

// A full-width button whose content is laid out by child widgets; it only paints its card.
class CardButton : public PanelControl {
  public:
    explicit CardButton(QWidget* parent) : PanelControl(parent) {
        setProperty("focusRingRadius", 10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    void setEdge(const QColor& edge) {
        m_edge = edge;
        update();
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(100, 40); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PanelStyle::paintCard(painter, QRectF(rect()),
                              {.cornerRadius = 10,
                               .fill = PanelStyle::white(isHovered() ? 0.09 : 0.05),
                               .edge = m_edge,
                               .edgeWidth = 0.8});
    }

  private:
    QColor m_edge = PanelStyle::white(0.1);
};

}  // namespace

ShareSection::ShareSection(SettingsView& view, QWidget* parent) : QWidget(parent), m_view(view) {
    using namespace PanelStyle;
    setObjectName(QStringLiteral("shareSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(sectionTitle("推荐给朋友", "Tell a friend", this));

    auto* button = new CardButton(this);
    button->setObjectName(QStringLiteral("copyRecommendationButton"));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    m_symbol = new SymbolView(QStringLiteral("text.bubble"), 12, cyan(), button);
    m_symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    m_title = PanelStyle::label(QString(), PanelStyle::font(12, QFont::Medium), primary(), button);
    m_subtitle = PanelStyle::label(QString(), PanelStyle::font(9), tertiary(), button);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts);
    row->addStretch(1);
    connect(button, &QAbstractButton::clicked, this, &ShareSection::copy);
    m_button = button;
    column->addWidget(button);

    // A dark box behind the copied text.
    m_copiedBox = new RoundedCard({.cornerRadius = 8, .fill = PanelStyle::black(0.25)}, this);
    m_copiedBox->setObjectName(QStringLiteral("copiedTextBox"));
    auto* boxLayout = new QVBoxLayout(m_copiedBox);
    boxLayout->setContentsMargins(10, 10, 10, 10);
    m_copiedLabel = PanelStyle::label(QString(), PanelStyle::font(10), secondary(), m_copiedBox);
    m_copiedLabel->setWordWrap(true);
    m_copiedLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxLayout->addWidget(m_copiedLabel);
    column->addWidget(m_copiedBox);

    connect(&view, &SettingsView::copiedChanged, this, &ShareSection::refresh);
    refresh();
}

void ShareSection::copy() {
    const qint64 today = m_view.stats() ? m_view.stats()->today() : 0;
    const QString text = ShareText::compose(today);
    if (m_view.services().copyText) {
        m_view.services().copyText(text);
    }
    m_view.setCopied(text);
    // Every copy ends its own confirmation; none is cancelled by a later copy.
    if (m_view.services().after) {
        SettingsView* view = &m_view;
        m_view.services().after(kShowCopiedSeconds, view, [view] { view->setShowCopied(false); });
    }
}

QString ShareSection::titleText() const {
    return m_title->text();
}

void ShareSection::refresh() {
    const bool copied = m_view.showCopied();
    m_title->setText(copied ? AppLanguage::text("文案已复制", "Copied!")
                            : AppLanguage::text("复制一段推荐文案", "Copy a recommendation"));
    m_subtitle->setText(
        copied ? AppLanguage::text("粘贴到微信发给朋友就好", "Paste it into WeChat and send")
               : AppLanguage::text("带网址，发给朋友点开就能下载",
                                   "Includes the link, ready to send"));
    m_symbol->setName(copied ? QStringLiteral("checkmark.circle.fill")
                             : QStringLiteral("text.bubble"));
    m_symbol->setColor(copied ? PanelStyle::green() : PanelStyle::cyan());
    static_cast<CardButton*>(m_button)->setEdge(
        copied ? PanelStyle::withOpacity(PanelStyle::green(), 0.35) : PanelStyle::white(0.1));
    const bool showText = copied && m_view.copiedText().has_value();
    m_copiedLabel->setText(showText ? *m_view.copiedText() : QString());
    m_copiedBox->setVisible(showText);
}
