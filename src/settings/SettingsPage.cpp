#include "settings/SettingsPage.h"

#include <QVBoxLayout>

#include "settings/GeneralSection.h"
#include "settings/KeyboardAlignSection.h"
#include "settings/SettingsView.h"
#include "settings/ShareSection.h"

SettingsPage::SettingsPage(SettingsView& view, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 18);
    column->setSpacing(20);
    m_align = new KeyboardAlignSection(view, this);
    m_share = new ShareSection(view, this);
    m_general = new GeneralSection(view, this);
    column->addWidget(m_align);
    column->addWidget(m_share);
    column->addWidget(m_general);
    if (view.services().makeUpdateSection) {
        column->addWidget(view.services().makeUpdateSection(this));
    }
    column->addStretch(1);
}
