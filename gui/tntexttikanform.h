// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace gui {

// The replace dialog "文字列置換": the search and replacement strings, shown modally. It is
// created once at start-up, hidden, and reused: the replacement field and the check box keep
// what the user left in them between uses. "実行" closes it with Accepted, "取り消し" and the
// close box with Rejected; Enter and Esc do not close it.
class TnTextTikanForm : public QDialog {
    Q_OBJECT
public:
    explicit TnTextTikanForm(QWidget* parent = nullptr);

    [[nodiscard]] QCheckBox* CheckBox1() const { return m_checkBox1; }
    [[nodiscard]] QLineEdit* Edit1() const { return m_edit1; }
    [[nodiscard]] QLineEdit* Edit2() const { return m_edit2; }
    [[nodiscard]] QPushButton* Button1() const { return m_button1; }
    [[nodiscard]] QPushButton* Button2() const { return m_button2; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();

    QCheckBox* m_checkBox1;
    QLineEdit* m_edit1;
    QLineEdit* m_edit2;
    QPushButton* m_button1;
    QPushButton* m_button2;
};

} // namespace gui
