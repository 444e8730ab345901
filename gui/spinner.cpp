// SPDX-License-Identifier: Apache-2.0

#include "gui/spinner.h"

#include <QToolButton>

namespace gui {

Spinner::Spinner(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_increment(new QToolButton(this)),
      m_decrement(new QToolButton(this)) {
    const bool vertical = orientation == Qt::Vertical;
    m_increment->setArrowType(vertical ? Qt::UpArrow : Qt::RightArrow);
    m_decrement->setArrowType(vertical ? Qt::DownArrow : Qt::LeftArrow);
    for (QToolButton* b : {m_increment, m_decrement}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    m_increment->setObjectName(QStringLiteral("Increment"));
    m_decrement->setObjectName(QStringLiteral("Decrement"));
    // Auto-repeat makes a held arrow emit clicked again and again, so each repeat sends one more
    // stepped signal of the same sign.
    connect(m_increment, &QToolButton::clicked, this, [this] { Q_EMIT stepped(1); });
    connect(m_decrement, &QToolButton::clicked, this, [this] { Q_EMIT stepped(-1); });
}

// Splits the widget into two halves that together always cover it. With an odd size the second
// half takes the extra pixel: height 21 gives the up arrow 10 pixels and the down arrow 11 pixels
// from y 10, and width 17 gives the left arrow 8 pixels and the right arrow 9 pixels from x 8.
void Spinner::resizeEvent(QResizeEvent*) {
    const int w = width();
    const int h = height();
    if (m_orientation == Qt::Vertical) {
        m_increment->setGeometry(0, 0, w, h / 2);
        m_decrement->setGeometry(0, h / 2, w, h - h / 2);
    } else {
        m_decrement->setGeometry(0, 0, w / 2, h);
        m_increment->setGeometry(w / 2, 0, w - w / 2, h);
    }
}

} // namespace gui
