// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QDialog>

class QListWidget;

namespace gui {

// The candidate popup "入力候補": a borderless, resizable, always-on-top window holding one
// list. Created once at start-up, hidden, and reused. In the list, a double-click or Enter
// closes it with Accepted, Esc with Rejected; other keys keep the list's own behaviour. A
// change of the application's activation while it is shown (the user switching to another
// program) closes it with Rejected.
class TInputListForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 296;
    static constexpr int kClientHeight = 200;

    explicit TInputListForm(QWidget* parent = nullptr);

    [[nodiscard]] QListWidget* ListBox1() const { return m_listBox1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QListWidget* m_listBox1;
    QWidget* m_grip;
};

} // namespace gui
