// SPDX-License-Identifier: Apache-2.0

#include "gui/mainwindow.h"

#include "app/formsettings.h"
#include "app/text.h"
#include "gui/fonts.h"
#include "gui/gridview.h"
#include "gui/qtext.h"
#include "gui/settingsfile.h"
#include "gui/spinner.h"
#include "gui/statusbar.h"
#include "gui/tinputlistform.h"
#include "gui/tntexttikanform.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace gui {

namespace {

const QString& messageTitle() {
    // The title is built once, on the first call, and every message box of the window shows it.
    static const QString title = QStringLiteral("Verinox");
    return title;
}

// An edit box whose text is a plain setting: no input method, no tab stop when asked.
QLineEdit* makeEdit(QWidget* parent, const char* name, QRect place, Qt::Alignment alignment,
                    bool tabStop) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(place);
    // Vertical centring is always added to the horizontal alignment the caller asks for.
    edit->setAlignment(alignment | Qt::AlignVCenter);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Without a tab stop the box still takes focus on a click, but Tab passes over it.
    edit->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    return edit;
}

QFrame* makePanel(QWidget* parent, const char* name, QRect place) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(place);
    // A lowered inner bevel.
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setLineWidth(1);
    return panel;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, QRect place,
                        const std::u16string& caption) {
    auto* box = new QCheckBox(toQString(caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    return box;
}

// Check boxes drawn as on the desktop they were designed for: a 13-pixel box and a 3-pixel gap
// before the caption, so that the captions fit the designed widths.
class CompactCheckBoxStyle : public QProxyStyle {
public:
    // Only the indicator's size and the gap before the caption are changed; every other metric
    // comes from the style this one wraps.
    [[nodiscard]] int pixelMetric(PixelMetric metric, const QStyleOption* option,
                                  const QWidget* widget) const override {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
            return 13;
        case PM_CheckBoxLabelSpacing:
            return 3;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// Any button other than right and middle, including extra buttons, reaches the form as Left.
app::MouseButton toFormButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return app::MouseButton::Right;
    case Qt::MiddleButton:
        return app::MouseButton::Middle;
    default:
        return app::MouseButton::Left;
    }
}

// The log shows its lines without the CR of each line break.
QString displayText(std::u16string_view text) {
    QString shown = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    // Every CR is removed, so "a\r\nb" shows as "a\nb". refreshLog relies on this when it turns
    // the form's caret offset into a widget position.
    shown.remove(QLatin1Char('\r'));
    return shown;
}

} // namespace

// The main grid's cell being painted, for the form's painting after the view's own.
class MainWindow::GridCellCanvas : public app::CellCanvas {
public:
    // The canvas keeps a reference to the view and is usable only while that view is painting a
    // cell.
    explicit GridCellCanvas(GridView& view) : m_view(view) {}

    // The colour argument is not used: the fill is always the view's Button palette colour.
    void FillRect(const grid::PixelRect& rect, app::SystemColour) override {
        painter().fillRect(toQRect(rect), m_view.palette().color(QPalette::Button));
    }
    void DrawText(const grid::PixelRect& rect, const std::u16string& text) override {
        QPainter& p = painter();
        // The pen is set on every call because the painter is shared with the view's own painting
        // of the cell.
        p.setPen(m_view.palette().color(QPalette::ButtonText));
        p.drawText(toQRect(rect), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   toQString(text));
    }

private:
    static QRect toQRect(const grid::PixelRect& r) {
        // Right and bottom are taken as exclusive edges: {10, 20, 50, 40} becomes QRect(10, 20,
        // 40, 20).
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    QPainter& painter() {
        QPainter* p = m_view.CellPainter();
        // CellPainter gives null outside a cell's painting, and a call at that point throws
        // instead of drawing.
        if (p == nullptr) {
            throw std::logic_error("the grid canvas is asked for outside the painting of a cell");
        }
        return *p;
    }

    GridView& m_view;
};

MainWindow::MainWindow(const QString& settingsPath, QWidget* parent)
    : QWidget(parent),
      m_settingsPlaces(settingsPath.isEmpty() ? SettingsFile::PlacesForThisProcess()
                                              : SettingsFile::Places{settingsPath, settingsPath}) {
    setObjectName(QStringLiteral("ncadVNXForm"));
    setFont(TahomaFont(11));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(kClientWidth, kClientHeight);
    buildControls();
    // The canvas needs m_grid1, which buildControls creates.
    m_canvas = std::make_unique<GridCellCanvas>(*m_grid1);
    // The menu must exist before wireHandlers, which looks its actions up with at() and would
    // throw on a missing name.
    buildPopupMenu();
    wireHandlers();
    // m_ready is set before FormCreate, so StateChanged calls made from then on mirror the form.
    // The final refresh covers whatever FormCreate changed.
    m_ready = true;
    FormCreate();
    refreshFromForm();
}

MainWindow::~MainWindow() {
    // Cleared first, so a StateChanged call during teardown touches no widget.
    m_ready = false;
    // The grid views hook into the form's grids, which die with this object's members, before
    // QWidget's destructor would delete its children: the views go first.
    delete m_grid1;
    delete m_grid2;
    // Cleared so that nothing later reaches the deleted views through these pointers.
    m_grid1 = nullptr;
    m_grid2 = nullptr;
}

// Dialogs passed here take the place of the lazily created ones. A null leaves that dialog to be
// created on first use.
void MainWindow::SetDialogs(TnTextTikanForm* replace, TInputListForm* candidates) {
    m_replace = replace;
    m_candidates = candidates;
}

TnTextTikanForm& MainWindow::ReplaceDialog() {
    if (m_replace == nullptr) {
        // Created on first use and parented to this window, so it is deleted with the window.
        m_replace = new TnTextTikanForm(this);
    }
    return *m_replace;
}

TInputListForm& MainWindow::CandidateList() {
    if (m_candidates == nullptr) {
        m_candidates = new TInputListForm(this);
    }
    return *m_candidates;
}

// --- controls -----------------------------------------------------------------------------

void MainWindow::buildControls() {
    // Captions come from the form's state at construction; refreshFromForm keeps them in step
    // afterwards.
    m_button1 = new QPushButton(toQString(m_form.Button1.Caption), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button1->setGeometry(5, 3, 65, 32);
    m_button2 = new QPushButton(toQString(m_form.Button2.Caption), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    m_button2->setGeometry(71, 3, 99, 32);

    m_panel2 = makePanel(this, "Panel2", {171, 3, 131, 32});
    // Edit3 is the buddy of UpDown2 and Edit2 the buddy of UpDown1, as wireHandlers pairs them in
    // stepSpinner.
    m_edit3 = makeEdit(m_panel2, "Edit3", {9, 6, 29, 21}, Qt::AlignHCenter, false);
    m_upDown2 = new Spinner(Qt::Horizontal, m_panel2);
    m_upDown2->setObjectName(QStringLiteral("UpDown2"));
    m_upDown2->setGeometry(36, 6, 33, 21);
    m_edit2 = makeEdit(m_panel2, "Edit2", {75, 6, 23, 21}, Qt::AlignHCenter, false);
    m_upDown1 = new Spinner(Qt::Vertical, m_panel2);
    m_upDown1->setObjectName(QStringLiteral("UpDown1"));
    m_upDown1->setGeometry(97, 6, 23, 21);

    m_panel1 = makePanel(this, "Panel1", {303, 3, 278, 32});
    m_checkBox2 = makeCheckBox(m_panel1, "CheckBox2", {8, 8, 64, 17}, m_form.CheckBox2.Caption);
    m_checkBox3 = makeCheckBox(m_panel1, "CheckBox3", {78, 4, 66, 25}, m_form.CheckBox3.Caption);
    m_checkBox4 = makeCheckBox(m_panel1, "CheckBox4", {142, 8, 58, 17}, m_form.CheckBox4.Caption);
    // Created after the boxes, so destroyed after them (children go in the order they came).
    auto* checkStyle = new CompactCheckBoxStyle;
    // Parenting the style to this window ties its lifetime to the window.
    checkStyle->setParent(this);
    for (QCheckBox* box : {m_checkBox2, m_checkBox3, m_checkBox4}) {
        box->setStyle(checkStyle);
    }
    m_label1 = new QLabel(QStringLiteral("許容"), m_panel1);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(200, 9, 24, 13);
    m_edit1 = makeEdit(m_panel1, "Edit1", {230, 4, 44, 24}, Qt::AlignRight, true);
    m_edit1->setFont(TahomaFont(13));
    m_label1->setBuddy(m_edit1);

    m_speedButton1 = new QToolButton(this);
    m_speedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_speedButton1->setText(toQString(m_form.SpeedButton1.Caption));
    m_speedButton1->setGeometry(587, 3, 38, 32);
    m_speedButton1->setFocusPolicy(Qt::NoFocus);

    // The snapshot grid is never shown and never given input.
    m_grid2 = new GridView(m_form.StringGrid2, this);
    m_grid2->setObjectName(QStringLiteral("StringGrid2"));
    m_grid2->setGeometry(480, 160, 81, 57);
    m_grid2->setFont(TahomaFont(13));
    m_grid2->SetFixedColor(QColor(192, 192, 192));
    m_grid2->setFocusPolicy(Qt::NoFocus);
    m_grid2->hide();

    // The main grid gets no geometry here: layoutAnchored places it from the window's size.
    m_grid1 = new GridView(m_form.StringGrid1, this);
    m_grid1->setObjectName(QStringLiteral("StringGrid1"));
    m_grid1->setFont(GothicFont(13));
    m_grid1->SetFixedColor(QColor(166, 202, 240));

    m_memo1 = new QPlainTextEdit(this);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    // The log is read-only, and its text changes only through refreshLog, which copies the form's
    // Memo1.
    m_memo1->setReadOnly(true);
    m_memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo1->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_memo1->setFocusPolicy(Qt::ClickFocus);

    m_progressBar1 = new QProgressBar(this);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setTextVisible(false);

    m_statusBar1 = new StatusBar(this);

    // What each control does, for a user who hovers over it.
    m_button1->setToolTip(QStringLiteral("表の線と文字を図面で選択して、グリッドに読み込みます"));
    m_button2->setToolTip(QStringLiteral("グリッドの変更を図面に書き込みます (Ctrl+Enter)"));
    m_upDown2->setToolTip(QStringLiteral("左から固定する列の数 (見出し列)"));
    // Each buddy box shows the same tooltip as its spinner.
    m_edit3->setToolTip(m_upDown2->toolTip());
    m_upDown1->setToolTip(QStringLiteral("上から固定する行の数 (見出し行)"));
    m_edit2->setToolTip(m_upDown1->toolTip());
    m_checkBox2->setToolTip(QStringLiteral("Enter で右のセルへ進みます"));
    m_checkBox3->setToolTip(QStringLiteral("Enter で下のセルへ進みます"));
    m_checkBox4->setToolTip(QStringLiteral("入力した英小文字を大文字にします"));
    m_edit1->setToolTip(
        QStringLiteral("許容: これより近い罫線は 1 本の線とみなします (図面の単位、既定 0.1)"));
    m_label1->setToolTip(m_edit1->toolTip());
    m_speedButton1->setToolTip(QStringLiteral(
        "セルの編集を 1 つずつ元に戻します。Ctrl+Z は直前の一括操作 (貼り付け、削除、置換、"
        "変換) をまとめて元に戻します"));

    // Tab stops in the order of the controls; the buddy boxes, the log and the speed button
    // take none.
    setTabOrder(m_button1, m_button2);
    setTabOrder(m_button2, m_checkBox2);
    setTabOrder(m_checkBox2, m_checkBox3);
    setTabOrder(m_checkBox3, m_checkBox4);
    setTabOrder(m_checkBox4, m_edit1);
    setTabOrder(m_edit1, m_grid1);
    // The layout runs last because it positions the grid, log, progress bar and status bar, which
    // must all exist by then.
    layoutAnchored();
}

void MainWindow::buildPopupMenu() {
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    struct Item {
        const char* name;
        const char16_t* caption; // nullptr: a separator
        bool enabled;
    };
    // The table's order is the menu's order. N6 and UNDO1 start disabled; refreshFromForm later
    // takes their captions and states from the form.
    static constexpr Item items[] = {
        {"N6", u"更新", false},
        {"N5", nullptr, true},
        {"N1", u"カット ( Ctrl + X )", true},
        {"N2", u"コピー ( Ctrl + C )", true},
        {"N3", u"ペースト ( Ctrl + V )", true},
        {"N4", nullptr, true},
        {"UNDO1", u"UNDO ( Ctrl + Z )", false},
        {"N7", nullptr, true},
        {"N21", u"置換", true},
        {"N20", nullptr, true},
        {"N8", u"全角->半角", true},
        {"N9", u"半角->全角", true},
        {"N10", nullptr, true},
        {"N11", u"半角カタカナ->全角", true},
        {"N12", u"半角数字->全角", true},
        {"N13", u"半角アルファベット->全角", true},
        {"N14", u"半角記号->全角", true},
        {"N15", nullptr, true},
        {"N16", u"全角カタカナ->半角", true},
        {"N17", u"全角数字->半角", true},
        {"N18", u"全角アルファベット->半角", true},
        {"N19", u"全角記号->半角", true},
    };
    for (const Item& item : items) {
        // Separators also get a name and an entry in m_menuItems. A name that appeared twice would
        // keep only its last action.
        QAction* action = item.caption == nullptr
                              ? m_popup->addSeparator()
                              : m_popup->addAction(QString::fromUtf16(item.caption));
        action->setObjectName(QLatin1String(item.name));
        action->setEnabled(item.enabled);
        m_menuItems[QLatin1String(item.name)] = action;
    }
    // The main grid shows this menu as its context menu.
    m_grid1->SetPopupMenu(m_popup);
}

void MainWindow::wireHandlers() {
    // Every grid event and every button, menu and spinner goes through RunHandler: an exception
    // becomes a message box, and a close deferred by a busy form is carried out afterwards.
    const auto runner = [this](const std::function<void()>& action) { RunHandler(action); };
    m_grid1->SetRunner(runner);
    m_grid2->SetRunner(runner);

    // The grid's events; the grid raises select-cell, click, fixed-cell click, get- and
    // set-edit-text and draw-cell to the form itself.
    GridView& g = *m_grid1;
    // The character is passed by reference into the form's handler.
    g.onKeyPress = [this](char16_t& key) { m_form.StringGrid1KeyPress(key); };
    g.onEnterKey = [this] { m_form.StringGrid1EnterKey(); };
    g.onKeyUp = [this](int virtualKey, Qt::KeyboardModifiers modifiers) {
        // VirtualKey's codes all fit in 16 bits, so the narrowing keeps them. Only the Ctrl state
        // is passed on.
        auto key = static_cast<std::uint16_t>(virtualKey);
        m_form.StringGrid1KeyUp(key, modifiers.testFlag(Qt::ControlModifier));
    };
    g.onMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        // Pixel positions become cells through the view before they reach the form.
        m_form.StringGrid1MouseDown(toFormButton(button), m_grid1->CellAt(pos));
    };
    g.onMouseMove = [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPoint pos) {
        m_form.StringGrid1MouseMove(m_grid1->CellAt(pos));
    };
    g.onMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        m_form.StringGrid1MouseUp(toFormButton(button), m_grid1->CellAt(pos));
    };
    g.onDblClick = [this] { m_form.StringGrid1DblClick(); };
    g.lineBreaksAt = [this](int col, int row) { return m_form.CellTakesLineBreaks(col, row); };

    // The generic helper serves push buttons, the tool button and menu actions alike. The slot
    // takes no arguments, so the checked flag these signals carry is dropped.
    const auto onClick = [this](auto* sender, auto signal, void (app::TncadVNXForm::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { RunHandler([this, handler] { (m_form.*handler)(); }); });
    };
    connect(m_button1, &QPushButton::clicked, this, [this] {
        RunHandler([this] {
            // Asked only where there is something to say: the running check of the command
            // itself is the one whose failure is reported.
            const bool running = m_noCadMessage.isEmpty() || m_form.Busy() || m_form.CadRunning();
            // The check is taken before the click. With no message set, a busy form or a running
            // CAD it is true and no box appears. Otherwise the form's own handler runs first and
            // the information box follows it.
            m_form.Button1Click();
            if (!running) {
                QMessageBox box(QMessageBox::Information, messageTitle(), m_noCadMessage,
                                QMessageBox::Ok, this);
                showMessageBox(box);
            }
        });
    });
    onClick(m_button2, &QPushButton::clicked, &app::TncadVNXForm::Button2Click);
    onClick(m_speedButton1, &QToolButton::clicked, &app::TncadVNXForm::SpeedButton1Click);
    // at() throws std::out_of_range on an unknown name, which during construction would escape the
    // constructor.
    const auto item = [this](const char* name) { return m_menuItems.at(QLatin1String(name)); };
    onClick(item("N6"), &QAction::triggered, &app::TncadVNXForm::N6Click);
    onClick(item("N1"), &QAction::triggered, &app::TncadVNXForm::N1Click);
    onClick(item("N2"), &QAction::triggered, &app::TncadVNXForm::N2Click);
    onClick(item("N3"), &QAction::triggered, &app::TncadVNXForm::N3Click);
    onClick(item("UNDO1"), &QAction::triggered, &app::TncadVNXForm::UNDO1Click);
    onClick(item("N21"), &QAction::triggered, &app::TncadVNXForm::N21Click);
    // The ten conversion items share N8Click, which the item tells what to convert.
    const std::pair<const char*, zenHanUtil::Conversion> conversions[] = {
        {"N8", zenHanUtil::Conversion::ZenToHan},
        {"N9", zenHanUtil::Conversion::HanToZen},
        {"N11", zenHanUtil::Conversion::HanKanaToZen},
        {"N12", zenHanUtil::Conversion::HanNumToZen},
        {"N13", zenHanUtil::Conversion::HanAlphaToZen},
        {"N14", zenHanUtil::Conversion::HanSymToZen},
        {"N16", zenHanUtil::Conversion::ZenKanaToHan},
        {"N17", zenHanUtil::Conversion::ZenNumToHan},
        {"N18", zenHanUtil::Conversion::ZenAlphaToHan},
        {"N19", zenHanUtil::Conversion::ZenSymToHan},
    };
    for (const auto& [name, conversion] : conversions) {
        // Each lambda captures its conversion by value, so all ten items call the same handler
        // with different arguments.
        connect(item(name), &QAction::triggered, this, [this, conversion] {
            RunHandler([this, conversion] { m_form.N8Click(conversion); });
        });
    }

    connect(m_checkBox2, &QCheckBox::clicked, this, [this](bool checked) {
        RunHandler([this, checked] {
            // The new state is written to the form before the click handler runs, so the handler
            // reads the box's current value.
            m_form.CheckBox2.Checked = checked;
            m_form.CheckBox2Click();
        });
    });
    connect(m_checkBox3, &QCheckBox::clicked, this, [this](bool checked) {
        RunHandler([this, checked] {
            m_form.CheckBox3.Checked = checked;
            m_form.CheckBox3Click();
        });
    });
    connect(m_checkBox4, &QCheckBox::clicked, this, [this](bool checked) {
        // CheckBox4 has no form handler. Its state is stored outside RunHandler, and StateChanged
        // mirrors the form back.
        m_form.CheckBox4.Checked = checked;
        StateChanged();
    });
    // textEdited fires only on the user's edits, not on setText, so refreshFromForm writing the
    // form's text back starts no loop.
    connect(m_edit1, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_form.Edit1Text = text.toStdU16String(); });
    connect(m_edit2, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_form.Edit2Text = text.toStdU16String(); });
    connect(m_edit3, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_form.Edit3Text = text.toStdU16String(); });
    connect(m_upDown1, &Spinner::stepped, this, [this](int delta) {
        stepSpinner(m_form.UpDown1, m_edit2, m_form.Edit2Text, delta,
                    &app::TncadVNXForm::UpDown1Click);
    });
    connect(m_upDown2, &Spinner::stepped, this, [this](int delta) {
        stepSpinner(m_form.UpDown2, m_edit3, m_form.Edit3Text, delta,
                    &app::TncadVNXForm::UpDown2Click);
    });
}

// A spinner takes up a number typed into its buddy box, steps within its range, shows the new
// position in the buddy and then runs its click handler.
void MainWindow::stepSpinner(app::UpDownState& spinner, QLineEdit* buddy, std::u16string& buddyText,
                             int delta, void (app::TncadVNXForm::*click)()) {
    // RunHandler calls the lambda at once, so capturing the arguments by reference stays within
    // their lifetime.
    RunHandler([&] {
        bool ok = false;
        const int typed = buddy->text().trimmed().toInt(&ok);
        // For example, with Min 0, Max 5, Position 2 and "9" typed, a step of +1 gives from = 5
        // and a new Position of 5. Text that is not a number starts from 2 and gives 3.
        const int from = ok ? std::clamp(typed, spinner.Min, spinner.Max) : spinner.Position;
        spinner.Position = std::clamp(from + delta, spinner.Min, spinner.Max);
        // Only the form's buddy text changes here. The box shows it at the next refreshFromForm.
        buddyText = app::Decimal(spinner.Position);
        (m_form.*click)();
    });
}

void MainWindow::layoutAnchored() {
    const int w = width();
    const int h = height();
    // Anchored to all four sides: the margins of the designed size stay.
    m_grid1->setGeometry(8, 41, w - (kClientWidth - 619), h - (kClientHeight - 215));
    // Anchored left, right and bottom.
    m_memo1->setGeometry(0, h - (kClientHeight - 259), w, 61);
    m_progressBar1->setGeometry(0, h - (kClientHeight - 319), w, 12);
    m_statusBar1->setGeometry(0, h - StatusBar::kHeight, w, StatusBar::kHeight);
    // Raised so the status bar draws over any widget it overlaps after a resize.
    m_statusBar1->raise();
    // The line spacing is held at least 1 so that the division below cannot be by zero.
    const int lineHeight = std::max(1, QFontMetrics(m_memo1->font()).lineSpacing());
    // The form learns how many log lines fit: a 57-pixel viewport with 15-pixel lines gives 3.
    m_form.Memo1.SetVisibleLines(m_memo1->viewport()->height() / lineHeight);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutAnchored();
}

// --- mirroring the form ---------------------------------------------------------------------

void MainWindow::StateChanged() {
    // Before construction ends and during destruction, changes of the form leave the widgets
    // alone.
    if (m_ready) {
        refreshFromForm();
    }
}

void MainWindow::refreshFromForm() {
    // Text is set only when it differs, since setText on a line edit moves its cursor and clears
    // its selection while the user types.
    const auto setText = [](auto* widget, const std::u16string& text) {
        const QString q = toQString(text);
        if (widget->text() != q) {
            widget->setText(q);
        }
    };
    const QString caption = toQString(m_form.Caption);
    if (windowTitle() != caption) {
        setWindowTitle(caption);
    }
    setText(m_button1, m_form.Button1.Caption);
    m_button1->setEnabled(m_form.Button1.Enabled);
    setText(m_button2, m_form.Button2.Caption);
    m_button2->setEnabled(m_form.Button2.Enabled);
    setText(m_speedButton1, m_form.SpeedButton1.Caption);
    m_speedButton1->setEnabled(m_form.SpeedButton1.Enabled);
    setText(m_edit1, m_form.Edit1Text);
    setText(m_edit2, m_form.Edit2Text);
    setText(m_edit3, m_form.Edit3Text);
    m_upDown1->setEnabled(m_form.UpDown1.Enabled);
    m_upDown2->setEnabled(m_form.UpDown2.Enabled);
    for (auto [box, state] :
         {std::pair{m_checkBox2, &m_form.CheckBox2}, std::pair{m_checkBox3, &m_form.CheckBox3},
          std::pair{m_checkBox4, &m_form.CheckBox4}}) {
        setText(box, state->Caption);
        box->setChecked(state->Checked);
    }
    // The maximum is never below the minimum: Min 0 and Max -1 give a range of 0 to 0.
    m_progressBar1->setRange(m_form.ProgressBar1.Min,
                             std::max(m_form.ProgressBar1.Min, m_form.ProgressBar1.Max));
    m_progressBar1->setValue(m_form.ProgressBar1.Position);
    for (int i = 0; i < 3; ++i) {
        m_statusBar1->SetPanelText(i, toQString(m_form.StatusPanels[static_cast<std::size_t>(i)]));
    }
    QAction* n6 = m_menuItems.at(QStringLiteral("N6"));
    n6->setText(toQString(m_form.N6.Caption));
    n6->setEnabled(m_form.N6.Enabled);
    QAction* undo1 = m_menuItems.at(QStringLiteral("UNDO1"));
    undo1->setText(toQString(m_form.UNDO1.Caption));
    undo1->setEnabled(m_form.UNDO1.Enabled);
    refreshLog();
}

void MainWindow::refreshLog() {
    const app::Memo& memo = m_form.Memo1;
    const std::u16string& text = memo.Text();
    // If the old text is a prefix of the new one, only the rest is added. A mirror of "ab\r\n" and
    // a text of "ab\r\ncd\r\n" append "cd\n". An empty mirror, or any other change, replaces the
    // whole text.
    if (text != m_logMirror) {
        // The log mostly grows at its end: only the new part is added to the widget.
        const bool appended = !m_logMirror.empty() && text.size() > m_logMirror.size() &&
                              std::equal(m_logMirror.begin(), m_logMirror.end(), text.begin());
        if (appended) {
            QTextCursor end(m_memo1->document());
            end.movePosition(QTextCursor::End);
            end.insertText(displayText(std::u16string_view(text).substr(m_logMirror.size())));
        } else {
            m_memo1->setPlainText(displayText(text));
        }
        m_logMirror = text;
    }
    // The caret and the first visible line are the form's.
    QTextCursor caret(m_memo1->document());
    // CaretPos counts CRs, which the widget lacks, so the CRs before the caret are subtracted.
    // With "a\r\nb" and a caret of 3, one CR gives widget position 2.
    if (memo.CaretPos() >= text.size()) {
        caret.movePosition(QTextCursor::End);
    } else {
        const auto crs = std::count(
            text.begin(), text.begin() + static_cast<std::ptrdiff_t>(memo.CaretPos()), u'\r');
        caret.setPosition(static_cast<int>(memo.CaretPos()) - static_cast<int>(crs));
    }
    m_memo1->setTextCursor(caret);
    // A plain-text edit scrolls in lines, so the form's top line is the scroll bar's value.
    m_memo1->verticalScrollBar()->setValue(memo.TopLine());
}

// --- start and close ------------------------------------------------------------------------

void MainWindow::FormCreate() {
    m_form.startCol = -1;
    m_form.startRow = -1;
    m_form.Memo1.Clear();
    // The settings are read once. The same values are kept so that PlaceByFrame can place the
    // window again when its real frame is known.
    const app::StoredSettings stored = SettingsFile(m_settingsPlaces).Read();
    m_storedAtStart = stored;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Before the window is framed, the frame size can equal the client size; PlaceByFrame repeats
    // the placement with the real frame.
    const QSize outer = frameGeometry().size();
    const app::WindowPosition p = app::PlaceMainWindow(
        stored, {screen.width(), screen.height(), outer.width(), outer.height()});
    move(p.left, p.top);
    app::LoadFormOptions(m_form, stored);
}

// Returns false while the frame still equals the client geometry, meaning not yet framed. Once
// framed, it places the window at most once and then keeps returning true.
bool MainWindow::PlaceByFrame() {
    if (m_placedByFrame) {
        return true;
    }
    const QRect frame = frameGeometry();
    if (frame == geometry()) {
        return false;
    }
    m_placedByFrame = true;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const app::WindowPosition p = app::PlaceMainWindow(
        m_storedAtStart, {screen.width(), screen.height(), frame.width(), frame.height()});
    if (QPoint(p.left, p.top) != pos()) {
        move(p.left, p.top);
    }
    return true;
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show starts polling; m_framePolls stays above 0 after that.
    if (m_placedByFrame || m_framePolls > 0) {
        return;
    }
    // Some platforms never frame the window (offscreen): give up after half a second.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        // m_framePolls starts at 1 and grows on each failed tick, so polling stops after 24 ticks
        // of 20 ms at most.
        if (PlaceByFrame() || ++m_framePolls >= 25) {
            poll->deleteLater();
        }
    });
    m_framePolls = 1;
    poll->start(20);
}

void MainWindow::FormCloseQuery() {
    // A minimised or maximised window keeps the position it is restored to.
    QPoint position = pos();
    if (isMinimized() || isMaximized()) {
        // normalGeometry is the client area. Subtracting the frame's offset gives the frame
        // position: pos (100, 80) with client at (108, 111) gives an offset of (8, 31), so a
        // normal client at (200, 150) is stored as (192, 119).
        position = normalGeometry().topLeft() - (geometry().topLeft() - pos());
    }
    const QString error = SettingsFile(m_settingsPlaces)
                              .Write(app::SettingsToWrite(m_form, {position.x(), position.y()}));
    // A failed write is reported, but closing goes ahead.
    if (!error.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, messageTitle(), error, QMessageBox::Ok, this);
        showMessageBox(box);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A command that lets events run is still under way: the window closes when it ends.
    if (m_form.Busy()) {
        m_closePending = true;
        event->ignore();
        return;
    }
    FormCloseQuery();
    event->accept();
    // main connects closed with a queued connection and ends the application on it.
    emit closed();
}

// A std::exception shows its what() text; any other exception shows a fixed message. A close
// deferred while the form was busy is queued, so it runs after this handler's call stack has
// unwound.
void MainWindow::RunHandler(const std::function<void()>& handler) {
    QString failure;
    try {
        handler();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("不明なエラーが発生しました。");
    }
    if (!failure.isNull()) {
        QMessageBox box(QMessageBox::Critical, messageTitle(), failure, QMessageBox::Ok, this);
        showMessageBox(box);
    }
    if (m_closePending && !m_form.Busy()) {
        m_closePending = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// --- app::FormHost ------------------------------------------------------------------------

void MainWindow::ProcessMessages() {
    // The long loops call this after every item, up to millions of times a command. Asking the
    // event loop costs microseconds even when nothing is pending; a few milliseconds between
    // two looks keep the window as responsive and cost the loop a clock read.
    if (m_lastPump.isValid() && m_lastPump.elapsed() < kPumpIntervalMs) {
        // m_lastPump is invalid at first, so the first call always processes events.
        return;
    }
    QCoreApplication::processEvents();
    m_lastPump.start();
}

void MainWindow::ShowWarning(const QString& text) {
    QMessageBox box(QMessageBox::Warning, messageTitle(), text, QMessageBox::Ok, this);
    showMessageBox(box);
}

// No is the default, and a box closed without pressing Yes counts as No.
bool MainWindow::Confirm(const std::u16string& question) {
    QMessageBox box(QMessageBox::Question, messageTitle(), toQString(question),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    showMessageBox(box);
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

void MainWindow::ShowMessage(const std::u16string& text) {
    QMessageBox box(QMessageBox::NoIcon, messageTitle(), toQString(text), QMessageBox::Ok, this);
    showMessageBox(box);
}

int MainWindow::execModal(QDialog& dialog) {
    // When the dialog closes, the keys go back to where they went before, usually the grid.
    const QPointer<QWidget> previous = QApplication::focusWidget();
    const int result = dialog.exec();
    if (previous != nullptr && previous->isVisible()) {
        activateWindow();
        previous->setFocus(Qt::ActiveWindowFocusReason);
    }
    return result;
}

void MainWindow::showMessageBox(QMessageBox& box) {
    // When MessageBoxHook is set, it receives every box of this window instead of exec().
    if (MessageBoxHook) {
        MessageBoxHook(box);
    } else {
        box.exec();
    }
}

int MainWindow::TextWidth(const std::u16string& text) {
    // Widths are measured in the main grid's font.
    return QFontMetrics(m_grid1->font()).horizontalAdvance(toQString(text));
}

void MainWindow::MinimizeWindow() {
    showMinimized();
}

void MainWindow::RestoreWindow() {
    showNormal();
    raise();
    activateWindow();
}

bool MainWindow::TrySetClipboardText(const std::u16string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    // The clipboard takes ownership of the data and may delete it, which the QPointer detects by
    // reading null.
    auto* data = new QMimeData;
    data->setText(toQString(text));
    const QPointer<QMimeData> written = data;
    if (ClipboardWriteHook) {
        ClipboardWriteHook(*clipboard, data);
    } else {
        clipboard->setMimeData(data);
    }
    // The write can fail without a word: on Windows when another program holds the clipboard
    // open, on X11 when the selection's ownership was not taken (another client took it at a
    // later moment than the last event this program saw). Qt's own ownership flag is set on
    // X11 all the same; the data the clipboard hands out is ours only when the write landed,
    // and asking for it does not ask the other program.
    return written != nullptr && clipboard->mimeData() == written.data();
}

std::u16string MainWindow::ClipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // With no clipboard the text is empty.
    return clipboard == nullptr ? std::u16string() : clipboard->text().toStdU16String();
}

std::uint32_t MainWindow::TickCount() {
    // steady_clock's epoch is unspecified; only differences between two readings mean anything.
    // Truncating to 32 bits wraps after about 49.7 days.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Wraps at 2^32 like the system's tick count.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void MainWindow::Sleep(std::uint32_t milliseconds) {
    // The wait blocks this thread, and no events run during it.
    QThread::msleep(milliseconds);
}

bool MainWindow::IsKeyDown(app::ModifierKey key) {
    const Qt::KeyboardModifiers now = QGuiApplication::queryKeyboardModifiers();
    // Any key other than Ctrl is taken as Shift.
    return now.testFlag(key == app::ModifierKey::Ctrl ? Qt::ControlModifier : Qt::ShiftModifier);
}

app::CellCanvas& MainWindow::GridCanvas() {
    return *m_canvas;
}

app::Point MainWindow::GridClientToScreen(app::Point client) {
    // The point is relative to the grid's viewport, not to the grid widget.
    const QPoint p = m_grid1->viewport()->mapToGlobal(QPoint(client.x, client.y));
    return {p.x(), p.y()};
}

grid::PixelRect MainWindow::ScreenAt(app::Point p) {
    const QScreen* screen = QGuiApplication::screenAt(QPoint(p.x, p.y));
    // A point on no screen falls back to the primary screen.
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect g = screen->geometry();
    // Right and bottom are exclusive, as left plus width and top plus height.
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

app::Size MainWindow::CandidateListSize() {
    const QSize size = CandidateList().frameGeometry().size();
    return {size.width(), size.height()};
}

std::optional<int> MainWindow::ShowCandidateList(const std::vector<std::u16string>& items,
                                                 app::Point topLeft) {
    TInputListForm& popup = CandidateList();
    QListWidget* list = popup.ListBox1();
    list->clear();
    for (const std::u16string& text : items) {
        list->addItem(toQString(text));
    }
    // The first item is preselected. An empty list leaves no row, so the result is nullopt.
    list->setCurrentRow(items.empty() ? -1 : 0);
    popup.move(topLeft.x, topLeft.y);
    list->setFocus();
    const int result = execModal(popup);
    if (result != QDialog::Accepted || list->currentRow() < 0) {
        return std::nullopt;
    }
    return list->currentRow();
}

bool MainWindow::ShowReplaceDialog(app::TnTextTikanFormState& dialog) {
    // The state is copied in, the dialog runs, and the fields are copied back whatever the result,
    // so edits survive a cancel.
    TnTextTikanForm& form = ReplaceDialog();
    form.Edit1()->setText(toQString(dialog.Edit1));
    form.Edit2()->setText(toQString(dialog.Edit2));
    form.CheckBox1()->setChecked(dialog.CheckBox1);
    form.Edit1()->setFocus();
    const int result = execModal(form);
    dialog.Edit1 = form.Edit1()->text().toStdU16String();
    dialog.Edit2 = form.Edit2()->text().toStdU16String();
    dialog.CheckBox1 = form.CheckBox1()->isChecked();
    return result == QDialog::Accepted;
}

} // namespace gui
