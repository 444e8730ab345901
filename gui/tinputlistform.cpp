// SPDX-License-Identifier: Apache-2.0

#include "gui/tinputlistform.h"

#include "gui/fonts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QSizeGrip>
#include <QStyledItemDelegate>

namespace gui {

namespace {

// Every item of the list is 15 pixels high.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the height is fixed; the width stays the style's. Because the list uses uniform item
    // sizes, every row takes its height from this one value.
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 15};
    }
};

} // namespace

// Frameless and always on top, with no title bar of its own; the list and the grip are children,
// so the dialog deletes them with itself.
TInputListForm::TInputListForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_listBox1(new QListWidget(this)), m_grip(new QSizeGrip(this)) {
    setObjectName(QStringLiteral("InputListForm"));
    setWindowTitle(QStringLiteral("入力候補"));
    setFont(TahomaFont(11));
    setModal(true);
    resize(kClientWidth, kClientHeight);

    m_listBox1->setObjectName(QStringLiteral("ListBox1"));
    m_listBox1->setFont(GothicFont(15));
    m_listBox1->setUniformItemSizes(true);
    m_listBox1->setItemDelegate(new FixedHeightDelegate(m_listBox1));
    m_listBox1->setSortingEnabled(false);
    // The filter lets the dialog see the list's key presses before the list handles them, which is
    // how Enter and Esc close the popup instead of moving the list.
    m_listBox1->installEventFilter(this);
    connect(m_listBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    // The popup is reused while hidden, so the visibility test keeps a state change from rejecting
    // a dialog that is not open.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] {
        if (isVisible()) {
            reject();
        }
    });
}

// Returning true consumes the key, so the list never acts on Enter or Esc; every other key, and
// every event of another watched object, goes on to QDialog's own filter.
bool TInputListForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_listBox1 && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            accept();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TInputListForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The list fills the window; the grip in the corner sizes it.
    m_listBox1->setGeometry(rect());
    // The grip's size hint puts it flush in the bottom-right corner; raise keeps it above the
    // list, which now covers the whole window.
    const QSize grip = m_grip->sizeHint();
    m_grip->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(),
                        grip.height());
    m_grip->raise();
}

} // namespace gui
