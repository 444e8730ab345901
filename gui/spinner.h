// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QWidget>

class QToolButton;

namespace gui {

// The two arrow buttons of an up-down spinner (the number is shown by its buddy box). Vertical
// spinners have up (+1) over down (-1), horizontal ones left (-1) beside right (+1). The
// buttons take no keyboard focus.
class Spinner : public QWidget {
    Q_OBJECT
public:
    Spinner(Qt::Orientation orientation, QWidget* parent = nullptr);

    [[nodiscard]] QToolButton* IncrementButton() const { return m_increment; }
    [[nodiscard]] QToolButton* DecrementButton() const { return m_decrement; }

signals:
    // An arrow was clicked: +1 or -1.
    void stepped(int delta);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Qt::Orientation m_orientation;
    QToolButton* m_increment;
    QToolButton* m_decrement;
};

} // namespace gui
