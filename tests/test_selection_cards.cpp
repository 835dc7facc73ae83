#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "base/Localization.h"
#include "settings/SelectionCards.h"

namespace {

Theme named(const QString& name) {
    return Theme{QStringLiteral("x"), name, name, 150, 60, 0.8, 1};
}

QImage rendered(SelectionCard& card) {
    card.resize(96, card.sizeHint().height());
    QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    card.render(&image);
    return image;
}

// A catalogue name's marks may reach far above and below its letters; whatever it holds, the
// preview above the caption is drawn as with a plain name.
TEST(ThemeCard, ANameNeverDrawsOverItsSwatch) {
    AppLanguage::overrideForTesting(false);
    ThemeCard plainCard(named(QStringLiteral("a")));
    const QImage plain = rendered(plainCard);
    const int captionTop = static_cast<int>(plainCard.previewRect().bottom()) + 1;

    struct Case {
        const char* name;
        QString themeName;
    };
    const std::vector<Case> cases = {
        {"marks above, up to the cap", QStringLiteral("a") + QString(63, QChar(0x0301))},
        {"marks of every kind", QStringLiteral("a") + QString(21, QChar(0x0346)) +
                                    QString(21, QChar(0x0489)) + QString(21, QChar(0x035B))},
        {"six tall letters", QString::fromUtf8("ﷺﷺﷺﷺﷺﷺ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThemeCard card(named(c.themeName));
        const QImage image = rendered(card);
        ASSERT_EQ(image.size(), plain.size());
        EXPECT_EQ(image.copy(0, 0, image.width(), captionTop),
                  plain.copy(0, 0, plain.width(), captionTop));
        // The caption itself is drawn: the name is not lost to the clip.
        EXPECT_NE(image, plain);
    }
}

}  // namespace
