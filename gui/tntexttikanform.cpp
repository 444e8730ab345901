// SPDX-License-Identifier: Apache-2.0

#include "gui/tntexttikanform.h"

#include "gui/fonts.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gui {

// Both line edits start with placeholder text ("Edit1", "Edit2") that FormCreate clears at the end
// of the constructor.
TnTextTikanForm::TnTextTikanForm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_checkBox1(new QCheckBox(QStringLiteral("大文字/小文字を無視"), this)),
      m_edit1(new QLineEdit(QStringLiteral("Edit1"), this)),
      m_edit2(new QLineEdit(QStringLiteral("Edit2"), this)),
      m_button1(new QPushButton(QStringLiteral("実行"), this)),
      m_button2(new QPushButton(QStringLiteral("取り消し"), this)) {
    setObjectName(QStringLiteral("nTextTikanForm"));
    setWindowTitle(QStringLiteral("文字列置換"));
    setFont(TahomaFont(11));
    // A fixed size, so the dialog cannot be resized; the child geometries below are absolute pixel
    // positions inside this 203 by 128 area.
    setFixedSize(203, 128);
    setModal(true);

    m_checkBox1->setObjectName(QStringLiteral("CheckBox1"));
    m_checkBox1->setGeometry(74, 8, 137, 17);
    m_checkBox1->setChecked(true);
    auto* label1 = new QLabel(QStringLiteral("検索文字列"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(8, 34, 60, 13);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setGeometry(74, 31, 121, 22);
    m_edit1->setFont(TahomaFont(12, true));
    auto* label2 = new QLabel(QStringLiteral("置換文字列"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(8, 61, 60, 13);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit2->setGeometry(74, 58, 121, 22);
    m_edit2->setFont(TahomaFont(12, true));
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button1->setGeometry(23, 95, 75, 25);
    m_button2->setObjectName(QStringLiteral("Button2"));
    m_button2->setGeometry(104, 95, 75, 25);
    // Neither button is the default or the cancel button.
    for (QPushButton* b : {m_button1, m_button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Only these two buttons and the window's close box end the dialog; the close box rejects
    // through QDialog.
    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_button2, &QPushButton::clicked, this, &QDialog::reject);

    // Tab runs through the two fields first, then 実行 and 取り消し, and reaches the check box last even
    // though it sits at the top.
    setTabOrder(m_edit1, m_edit2);
    setTabOrder(m_edit2, m_button1);
    setTabOrder(m_button1, m_button2);
    setTabOrder(m_button2, m_checkBox1);
    // Called only here, so the fields are cleared once at creation and not again when the dialog
    // is shown.
    FormCreate();
}

void TnTextTikanForm::FormCreate() {
    m_edit1->clear();
    m_edit2->clear();
}

// Accepting the event keeps it from reaching QDialog and the parent widget, so these keys do
// nothing here. Every other key follows QDialog's usual handling.
void TnTextTikanForm::keyPressEvent(QKeyEvent* event) {
    // A dialog would take Enter for its default button and Esc for Cancel; this one has neither.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Both centres come from frame geometries. For example, an owner frame centred at (500, 400) and a
// 203 by 128 frame give a top-left of (399, 336).
void TnTextTikanForm::showEvent(QShowEvent* event) {
    // Centred on the main window each time it is shown.
    if (const QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    QDialog::showEvent(event);
}

} // namespace gui
