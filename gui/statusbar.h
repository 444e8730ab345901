// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QFrame>
#include <array>

class QLabel;

namespace gui {

// A status bar of three sunken panels laid out from the left: 120 pixels (text on the left),
// 120 (centred) and 250 (centred), as the main window was designed.
class StatusBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 19;
    static constexpr std::array<int, 3> kWidths{120, 120, 250};

    explicit StatusBar(QWidget* parent = nullptr);

    [[nodiscard]] QLabel* Panel(int index) const { return m_panels.at(static_cast<size_t>(index)); }
    void SetPanelText(int index, const QString& text);

private:
    std::array<QLabel*, 3> m_panels{};
};

} // namespace gui
