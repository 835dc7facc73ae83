#pragma once

#include <QDBusVariant>
#include <QObject>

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

  private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

  private:
    void query();
    void setAnimationsEnabled(const QVariant& value);

    bool m_reduceMotion = false;
};
