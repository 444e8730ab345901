// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "app/formhost.h"
#include "app/tncadvnxform.h"
#include "gui/settingsfile.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QCheckBox;
class QClipboard;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QMimeData;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace gui {

class GridView;
class Spinner;
class StatusBar;
class TInputListForm;
class TnTextTikanForm;

// The main window on the desktop: the widgets of the headless form app::TncadVNXForm, laid
// out as designed, and the form's FormHost. A widget event calls the form's handler of the
// same name; a state change of the form is mirrored back into the widgets. The window reads
// the settings file when it is created (FormCreate) and writes it when it closes.
class MainWindow : public QWidget, public app::FormHost {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 635;
    static constexpr int kClientHeight = 349;

    // settingsPath: the settings file; empty for the one beside the executable (or in the
    // user's configuration folder when that folder cannot be written).
    explicit MainWindow(const QString& settingsPath = {}, QWidget* parent = nullptr);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    [[nodiscard]] app::TncadVNXForm& Form() { return m_form; }
    [[nodiscard]] GridView& StringGrid1() { return *m_grid1; }
    [[nodiscard]] QMenu& PopupMenu1() { return *m_popup; }
    [[nodiscard]] QPlainTextEdit& Memo1() { return *m_memo1; }

    // The replace dialog and the candidate popup, created after this window (start-up order).
    // Created here on first use when nobody gave them.
    void SetDialogs(TnTextTikanForm* replace, TInputListForm* candidates);
    [[nodiscard]] TnTextTikanForm& ReplaceDialog();
    [[nodiscard]] TInputListForm& CandidateList();

    // Places the window again once the window manager has given it its frame: the centring
    // and the keeping on screen at start are by the outer size, which is known only then.
    // Returns false while the frame is not known yet. Done once; the first show starts it.
    bool PlaceByFrame();

    // Shows a warning in a message box over this window (through MessageBoxHook when set).
    void ShowWarning(const QString& text);
    // What "取得" tells the user when there is no CAD (no drawing) to pick in.
    void SetNoCadMessage(const QString& text) { m_noCadMessage = text; }

    // Runs a handler. An exception that escapes it is shown in the standard error message box
    // with its text, and the window stays usable.
    void RunHandler(const std::function<void()>& handler);

    // Where the window's message boxes go: when set, each box, ready to be shown, is handed to
    // the hook instead of being shown and waited for (a test reads and answers it).
    std::function<void(QMessageBox& box)> MessageBoxHook;
    // When set, writes the clipboard in place of QClipboard::setMimeData and takes the data
    // over (a test stands in for another program that holds the clipboard, so that the write
    // does not land).
    std::function<void(QClipboard& clipboard, QMimeData* data)> ClipboardWriteHook;

    // --- app::FormHost ----------------------------------------------------------------------
    void ProcessMessages() override;
    void ShowMessage(const std::u16string& text) override;
    [[nodiscard]] bool Confirm(const std::u16string& question) override;
    [[nodiscard]] int TextWidth(const std::u16string& text) override;
    void MinimizeWindow() override;
    void RestoreWindow() override;
    bool TrySetClipboardText(const std::u16string& text) override;
    [[nodiscard]] std::u16string ClipboardText() override;
    [[nodiscard]] std::uint32_t TickCount() override;
    void Sleep(std::uint32_t milliseconds) override;
    [[nodiscard]] bool IsKeyDown(app::ModifierKey key) override;
    [[nodiscard]] app::CellCanvas& GridCanvas() override;
    [[nodiscard]] app::Point GridClientToScreen(app::Point client) override;
    [[nodiscard]] grid::PixelRect ScreenAt(app::Point p) override;
    [[nodiscard]] app::Size CandidateListSize() override;
    std::optional<int> ShowCandidateList(const std::vector<std::u16string>& items,
                                         app::Point topLeft) override;
    bool ShowReplaceDialog(app::TnTextTikanFormState& dialog) override;
    void StateChanged() override;

signals:
    // The window closed for good (the settings are written): the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildPopupMenu();
    void wireHandlers();
    void FormCreate();
    // Writes the six keys; a failure is reported and does not keep the window open.
    void FormCloseQuery();
    void refreshFromForm();
    void refreshLog();
    void layoutAnchored();
    void showMessageBox(QMessageBox& box);
    // Runs a dialog modally and gives the keyboard focus back afterwards.
    int execModal(QDialog& dialog);
    void stepSpinner(app::UpDownState& spinner, QLineEdit* buddy, std::u16string& buddyText,
                     int delta, void (app::TncadVNXForm::*click)());

    class GridCellCanvas;

    static constexpr qint64 kPumpIntervalMs = 5;
    QElapsedTimer m_lastPump;
    std::unique_ptr<GridCellCanvas> m_canvas;
    app::TncadVNXForm m_form{*this};
    SettingsFile::Places m_settingsPlaces;
    bool m_ready = false;
    bool m_closePending = false;
    QString m_noCadMessage;
    app::StoredSettings m_storedAtStart;
    bool m_placedByFrame = false;
    int m_framePolls = 0;
    std::u16string m_logMirror;
    TnTextTikanForm* m_replace = nullptr;
    TInputListForm* m_candidates = nullptr;

    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    QFrame* m_panel2 = nullptr;
    QLineEdit* m_edit3 = nullptr;
    Spinner* m_upDown2 = nullptr;
    QLineEdit* m_edit2 = nullptr;
    Spinner* m_upDown1 = nullptr;
    QFrame* m_panel1 = nullptr;
    QCheckBox* m_checkBox2 = nullptr;
    QCheckBox* m_checkBox3 = nullptr;
    QCheckBox* m_checkBox4 = nullptr;
    QLabel* m_label1 = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QToolButton* m_speedButton1 = nullptr;
    GridView* m_grid1 = nullptr;
    GridView* m_grid2 = nullptr;
    QPlainTextEdit* m_memo1 = nullptr;
    QProgressBar* m_progressBar1 = nullptr;
    StatusBar* m_statusBar1 = nullptr;
    QMenu* m_popup = nullptr;
    std::map<QString, QAction*> m_menuItems;
};

} // namespace gui
