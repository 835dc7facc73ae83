#pragma once

#include <QObject>
#include <QVariant>

// Whether the user asked the desktop for less motion: GNOME's enable-animations switched off,
// read through the desktop settings portal. False while unknown.
class ReducedMotionMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
  public:
    explicit ReducedMotionMonitor(QObject* parent = nullptr);
    bool reduceMotion() const { return m_reduceMotion; }

  signals:
    void reduceMotionChanged(bool reduceMotion);

  private:
    void settingChanged(const QVariantList& arguments);
    void setAnimationsEnabled(const QVariant& value);

    bool m_reduceMotion = false;
};
