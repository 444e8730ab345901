// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "cadlink/dxf/drawingsession.h"
#include "cadlink/dxf/sessionwindows.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTabBar>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QEventLoop;
class QLabel;
class QTimer;

namespace gui {

class DrawingView;

// The CAD's window for a DXF drawing session: it shows the session's drawing, is where the
// user picks on screen when the tool asks (PickEntities), and opens and saves drawing files.
//
// The pick works as in a CAD: a click picks the entity under the pointer; a drag from left
// to right is a window (entities entirely inside), from right to left a crossing (inside or
// touching); with Shift held, entities leave the pick instead; Enter, Space or a right click
// ends the pick, Esc cancels it (nothing picked). Only entities the filter lets through are
// offered.
//
// To the window link the window is the session's drawing window (cadlink::dxf::SessionWindows,
// which this window serves as its control): the cancel command ends a pick in progress.
class DrawingWindow : public QMainWindow,
                      public cadlink::dxf::PickProvider,
                      public cadlink::dxf::DrawingWindowControl {
    Q_OBJECT
public:
    static constexpr char16_t kPrompt[] = u"オブジェクトを選択:";

    // The window takes over session.OnRegenerate and session.OnChanged and gives them back
    // when destroyed. The session must outlive the window.
    explicit DrawingWindow(cadlink::dxf::DrawingSession& session, QWidget* parent = nullptr);
    ~DrawingWindow() override;
    DrawingWindow(const DrawingWindow&) = delete;
    DrawingWindow& operator=(const DrawingWindow&) = delete;

    [[nodiscard]] DrawingView& View() { return *m_view; }
    // The tabs of the spaces the drawing shows, as a CAD's: モデル, then its layouts by name in
    // their order. The one chosen is where "取得" picks.
    [[nodiscard]] QTabBar& SpaceTabs() { return *m_spaces; }

    // Shows what the session holds now (after the session opened or closed a drawing
    // elsewhere).
    void ShowSessionDrawing();
    // Tells the user of the handles that reading the session's drawing (from path) repaired, in
    // a message; nothing when there were none.
    void TellRepairs(const QString& path);

    // File commands. Each asks first when the drawing has unsaved changes (Open) and shows a
    // failure with the file and the reason; the drawing in memory stays as it was then.
    // Return whether the command was carried out.
    bool OpenFile(const QString& path);
    bool Open();
    bool Save();
    bool SaveAs();
    bool SaveAs(const QString& path);
    // While the tool's main window runs, closing the drawing window only minimises it: the
    // drawing stays open for the next "取得". Otherwise closing asks about unsaved changes
    // and closes the drawing, as closing the CAD does.
    // The first time in a run, the window says that it was only minimised.
    void SetCloseMinimizes(bool minimizes) { m_closeMinimizes = minimizes; }
    // Takes the place the window had when the tool last ended; false when none is stored.
    // The place is stored when the window is destroyed.
    bool RestoreStoredGeometry();
    // Makes closing `window` (the tool's main window, whose closing ends the program) ask
    // first about the drawing's unsaved changes; cancelling keeps the program running.
    void GuardClosingOf(QWidget& window);
    // The tool's main window, which 表示 → メインウィンドウ brings back in front of this
    // window (restored when minimised). Without one the item is not offered.
    void SetMainWindow(QWidget* window);
    // Brings this window back in front of the others, out of the icon into the state it had.
    void ShowInFront();
    // Asks whether to save unsaved changes: true when the caller may go on (saved, or the
    // user chose to discard them), false when the user cancelled.
    bool MaybeKeepChanges();
    [[nodiscard]] bool IsModified() const;

    // PickProvider: blocks in a nested event loop while the user picks.
    std::vector<drawing::EntityId> PickEntities(const drawing::Document& document,
                                                const drawing::TypeFilter& filter,
                                                const drawing::Document::Space& space) override;
    [[nodiscard]] bool Picking() const { return m_pick.has_value(); }
    // Ends a pick in progress with what was picked so far.
    void FinishPick();

    // DrawingWindowControl. CancelPick ends a pick in progress with nothing picked (Esc,
    // the cancel command, closing the window).
    void CancelPick() override;
    bool IsMinimized() override;
    void RestoreMinimized() override;
    void BringToForeground() override;

    // When set, message boxes are handed to the hook instead of being shown; it returns the
    // button chosen (a test answers them).
    std::function<QMessageBox::StandardButton(QMessageBox& box)> MessageBoxHook;
    // When set, asked instead of the file dialog: the path chosen, or empty for none.
    std::function<QString(bool forSaving, const QString& folder)> FileDialogHook;

    // The folder the file dialogs start in: the last one a drawing was opened from or saved
    // to, remembered between runs.
    [[nodiscard]] QString LastFolder() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pick {
        const drawing::Document* document = nullptr;
        const drawing::TypeFilter* filter = nullptr;
        std::vector<drawing::EntityId> picked;
        QEventLoop* loop = nullptr;
        bool cancelled = false;
        std::optional<QPointF> pressedAt;
        bool dragging = false;
    };

    bool openPath(const QString& path);
    void buildMenus();
    void refreshTitle();
    void sessionChanged(cadlink::dxf::DrawingChange change);
    void showChanges();
    void rebuildView();
    bool offered(drawing::EntityId id) const;
    bool handlePickMouse(QEvent* event);
    bool handlePickKey(QKeyEvent* event);
    void takeIntoPick(const std::vector<drawing::EntityId>& ids, bool remove);
    void endPick(bool cancelled);
    QMessageBox::StandardButton ask(QMessageBox& box);
    // The tabs of the session's drawing, the session's space chosen.
    void refreshSpaceTabs();
    void showError(const QString& what, const QString& file, const QString& reason);
    QString chooseFile(bool forSaving);
    void rememberFolder(const QString& path);
    void showPointer(QPointF drawingPoint);

    cadlink::dxf::DrawingSession& m_session;
    DrawingView* m_view = nullptr;
    QTabBar* m_spaces = nullptr;
    std::vector<drawing::Document::Space> m_spaceOfTab;
    QLabel* m_coordinates = nullptr;
    QAction* m_open = nullptr;
    QAction* m_save = nullptr;
    QAction* m_saveAs = nullptr;
    QAction* m_showMain = nullptr;
    QPointer<QWidget> m_mainWindow;
    // Runs while the session has told of changes the view does not show yet.
    QTimer* m_redraw = nullptr;
    bool m_changedSinceRedrawStarted = false;
    bool m_replaced = false;
    // Whether the next finished picture tells of entities it could not read: only the first
    // of a drawing shown, not those drawn again after edits or for a pick.
    bool m_announceSkipped = false;
    std::optional<Pick> m_pick;
    bool m_toldMinimized = false;
    bool m_closeMinimizes = false;
    QPointer<QWidget> m_guarded;
    // The document shown and the revisions it was last drawn and saved at.
    const drawing::Document* m_shown = nullptr;
    std::uint64_t m_builtRevision = 0;
    std::uint64_t m_savedRevision = 0;
};

} // namespace gui
