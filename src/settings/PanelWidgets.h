#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include "settings/PanelControl.h"
#include "settings/PanelStyle.h"

// A borderless button drawn by the panel: an optional symbol and a text, in one colour, with an
// optional filled and edged background shape. It covers the panel's plain, pill and capsule
// buttons. Under the pointer its text and fill lift a step.
class PanelButton : public PanelControl {
    Q_OBJECT

  public:
    struct Look {
        QString symbol;
        double pointSize = 11;
        QFont::Weight weight = QFont::Normal;
        QColor color;
        QColor fill = Qt::transparent;
        QColor edge = Qt::transparent;
        double edgeWidth = 0;
        double cornerRadius = 0;  // a negative radius makes a capsule
        QMargins padding;
        int spacing = 4;
        bool monospaced = false;
        int minimumWidth = 0;
    };

    PanelButton(const QString& text, Look look, QWidget* parent = nullptr);
    void setLook(const Look& look);
    const Look& look() const { return m_look; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Look m_look;
};

// A rounded card that the widgets laid out on it stand on.
class RoundedCard : public QWidget {
  public:
    explicit RoundedCard(PanelStyle::CardLook look, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    PanelStyle::CardLook m_look;
};
