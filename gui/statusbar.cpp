// SPDX-License-Identifier: Apache-2.0

#include "gui/statusbar.h"

#include <QLabel>

namespace gui {

// Each label sits in a slot of its width from kWidths, 1 pixel down and 2 pixels narrower and
// shorter than the slot, so the sunken frames stay apart: panel 1 starts at x = 120 and is 118
// wide, panel 2 at x = 240 and is 248 wide.
StatusBar::StatusBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    setFixedHeight(kHeight);
    int x = 0;
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(Qt::AlignVCenter | (i == 0 ? Qt::AlignLeft : Qt::AlignHCenter));
        panel->setGeometry(x, 1, kWidths[i] - 2, kHeight - 2);
        x += kWidths[i];
        m_panels[i] = panel;
    }
}

// An index outside 0..2 throws std::out_of_range from the array's at() in Panel before any label
// is touched.
void StatusBar::SetPanelText(int index, const QString& text) {
    QLabel* panel = Panel(index);
    if (panel->text() != text) {
        panel->setText(text);
    }
}

} // namespace gui
