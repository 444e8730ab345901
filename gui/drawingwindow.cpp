// SPDX-License-Identifier: Apache-2.0

#include "gui/drawingwindow.h"

#include "drawing/typefilter.h"
#include "gui/drawingview.h"
#include "gui/dxfreasons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace gui {

namespace {

// A press that moves fewer pixels than this is a click, not a drag.
constexpr double kDragThreshold = 4.0;
// How long the drawing must stay unedited before the window redraws it.
constexpr int kQuietMilliseconds = 250;
// The keys under which the user's settings hold the folder last used, the window's geometry and
// the two reading options of the options menu.
constexpr char kLastFolderKey[] = "drawingWindow/lastFolder";
constexpr char kGeometryKey[] = "drawingWindow/geometry";
constexpr char kMTextCellsKey[] = "drawingWindow/mtextCells";
constexpr char kBlockContentsKey[] = "drawingWindow/blockContents";

// The user's settings of the drawing window, apart from the tool's own settings file, which
// holds only the main window's.
QSettings userSettings() {
    // Every call builds a fresh QSettings on the same fixed organisation and application names, so
    // all callers read and write one store.
    return QSettings(QStringLiteral("Verinox"), QStringLiteral("verinox"));
}

// Both conversions go through UTF-16, so paths with non-ASCII folder or file names keep their
// characters between Qt and std::filesystem.
QString fromPath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

std::filesystem::path toPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// Takes a window out of the icon into the state it had (maximised stays maximised) and in
// front of the others.
void bringToFront(QWidget& window) {
    // Only the minimised bit is cleared, so a window that was maximised before it became an icon
    // comes back maximised.
    if (window.isMinimized()) {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    }
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

// --- DrawingWindow -----------------------------------------------------------------------------

DrawingWindow::DrawingWindow(cadlink::dxf::DrawingSession& session, QWidget* parent)
    : QMainWindow(parent), m_session(session) {
    // The central widget stacks the view, which takes all spare height, above a bar of space tabs,
    // with no margins or spacing between them.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // One tab per space: model first, then each layout. m_spaceOfTab maps a tab index to its
    // space, so the two must be filled together.
    m_spaces = new QTabBar(central);
    m_spaces->setShape(QTabBar::RoundedSouth);
    m_spaces->setDrawBase(false);
    m_spaces->setExpanding(false);
    m_view = new DrawingView(central);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_spaces);
    setCentralWidget(central);
    connect(m_spaces, &QTabBar::currentChanged, this, [this](int tab) {
        // A tab bar reports -1 when it has no current tab; that index, or one past the map, is
        // ignored rather than indexing m_spaceOfTab.
        if (tab < 0 || static_cast<std::size_t>(tab) >= m_spaceOfTab.size()) {
            return;
        }
        const drawing::Document::Space& space = m_spaceOfTab[static_cast<std::size_t>(tab)];
        // The session and the view switch together, so the space the session reports is always the
        // space on screen.
        m_session.SetSpace(space);
        m_view->setSpace(space);
    });
    // The window filters the view's events so that, while a pick runs, mouse and key events on the
    // view reach the pick handlers first.
    m_view->installEventFilter(this);
    m_coordinates = new QLabel(this);
    m_coordinates->setMinimumWidth(220);
    statusBar()->addPermanentWidget(m_coordinates);
    connect(m_view, &DrawingView::pointerMoved, this, &DrawingWindow::showPointer);
    buildMenus();
    resize(1000, 700);

    // A regeneration rebuilds at once. Ordinary changes only start the quiet timer, and
    // showChanges redraws after it.
    m_session.OnRegenerate = [this] { rebuildView(); };
    m_redraw = new QTimer(this);
    // Single-shot: sessionChanged and showChanges start it again whenever more edits may follow.
    m_redraw->setSingleShot(true);
    m_redraw->setInterval(kQuietMilliseconds);
    connect(m_redraw, &QTimer::timeout, this, &DrawingWindow::showChanges);
    m_session.OnChanged = [this](cadlink::dxf::DrawingChange change) { sessionChanged(change); };
    // The view builds its picture on other threads, reading the drawing. An edit waits for
    // the picture of the drawing as it was, which is drawn again once the edits stop (see
    // showChanges); a drawing about to go is no longer drawn.
    m_session.OnChanging = [this](cadlink::dxf::DrawingChange change) {
        if (change == cadlink::dxf::DrawingChange::Edited) {
            m_view->waitForBuild();
        } else {
            m_view->stopBuild();
        }
    };
    connect(m_view, &DrawingView::built, this, [this] {
        // ShowSessionDrawing sets m_announceSkipped, and exchange clears it here. The count of
        // unreadable entities is therefore reported only after the first build of a newly shown
        // drawing, not after every rebuild.
        if (const std::size_t skipped = m_view->skippedCount();
            std::exchange(m_announceSkipped, false) && skipped > 0) {
            statusBar()->showMessage(
                QStringLiteral("読めない図形 %1 個を表示していません").arg(skipped));
        }
    });
    // The window starts out showing whatever drawing the session already holds, or an empty view.
    ShowSessionDrawing();
}

DrawingWindow::~DrawingWindow() {
    if (m_pick) {
        // A pick still waiting in its nested event loop is cancelled, so that loop quits and
        // PickEntities can return.
        endPick(true);
    }
    if (m_closeMinimizes) {
        // Geometry is stored only for a window whose close minimises; RestoreStoredGeometry reads
        // it back.
        userSettings().setValue(kGeometryKey, saveGeometry());
    }
    // The session's hooks capture this window, so they are cleared before the window goes.
    m_session.OnRegenerate = nullptr;
    m_session.OnChanged = nullptr;
    m_session.OnChanging = nullptr;
}

void DrawingWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    // The file actions are kept as members so refreshTitle can disable them while a pick runs.
    m_open = file->addAction(QStringLiteral("開く(&O)..."), this, [this] { Open(); });
    m_open->setShortcut(QKeySequence::Open);
    m_save = file->addAction(QStringLiteral("上書き保存(&S)"), this, [this] { Save(); });
    m_save->setShortcut(QKeySequence::Save);
    m_saveAs =
        file->addAction(QStringLiteral("名前を付けて保存(&A)..."), this, [this] { SaveAs(); });
    file->addSeparator();
    file->addAction(QStringLiteral("閉じる(&C)"), this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    view->addAction(QStringLiteral("全体表示(&E)"), this, [this] { m_view->zoomExtents(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction* light = view->addAction(QStringLiteral("明るい背景(&L)"));
    light->setCheckable(true);
    // The check state goes straight to the view, which repaints in the other background.
    connect(light, &QAction::toggled, m_view, &DrawingView::setLightBackground);
    view->addSeparator();
    m_showMain = view->addAction(QStringLiteral("メインウィンドウ(&M)"), this, [this] {
        if (m_mainWindow) {
            bringToFront(*m_mainWindow);
        }
    });
    // Hidden until SetMainWindow gives a window to bring forward.
    m_showMain->setVisible(false);

    // Whether "取得" reads multi-line texts as cells too: the user's choice, kept with the
    // drawing window's settings.
    QMenu* options = menuBar()->addMenu(QStringLiteral("オプション(&O)"));
    QAction* mtext = options->addAction(QStringLiteral("MTEXT もセルとして読む(&M)"));
    mtext->setCheckable(true);
    // The stored choice, off by default, is pushed into the session before anything is read, so
    // the session and the check mark start in agreement.
    const bool mtextCells = userSettings().value(kMTextCellsKey, false).toBool();
    m_session.SetMTextCells(mtextCells);
    mtext->setChecked(mtextCells);
    connect(mtext, &QAction::toggled, this, [this](bool on) {
        m_session.SetMTextCells(on);
        userSettings().setValue(kMTextCellsKey, on);
    });
    // Whether "取得" reads block references as the lines, texts and attributes they show.
    QAction* blocks = options->addAction(QStringLiteral("ブロック内も読む(&B)"));
    blocks->setCheckable(true);
    const bool blockContents = userSettings().value(kBlockContentsKey, false).toBool();
    m_session.SetBlocks(blockContents);
    blocks->setChecked(blockContents);
    connect(blocks, &QAction::toggled, this, [this](bool on) {
        m_session.SetBlocks(on);
        userSettings().setValue(kBlockContentsKey, on);
    });
}

void DrawingWindow::ShowSessionDrawing() {
    // A null document stands for no drawing; the view, the tabs and the title all take that path.
    const drawing::Document* document = m_session.HasDrawing() ? &m_session.Document() : nullptr;
    m_shown = document;
    m_replaced = false;
    m_announceSkipped = true;
    m_view->setDocument(document);
    // Both revisions start at the document's current one, so a freshly shown drawing counts as
    // unmodified and needs no rebuild.
    m_builtRevision = m_savedRevision = document ? document->revision() : 0;
    refreshSpaceTabs();
    refreshTitle();
}

void DrawingWindow::refreshSpaceTabs() {
    // The blocker keeps currentChanged from firing while tabs are removed and added. Otherwise the
    // lambda would run against a half-filled m_spaceOfTab. The space is set explicitly at the end
    // instead.
    const QSignalBlocker quiet(m_spaces);
    while (m_spaces->count() > 0) {
        m_spaces->removeTab(0);
    }
    m_spaceOfTab.clear();
    if (!m_session.HasDrawing()) {
        m_spaces->hide();
        return;
    }
    m_spaces->addTab(QStringLiteral("モデル"));
    // The model tab's entry is a default Space, which the view treats as model space.
    m_spaceOfTab.emplace_back();
    for (const drawing::Document::Layout& layout : m_session.Document().layouts()) {
        m_spaces->addTab(QString::fromStdU16String(layout.name));
        m_spaceOfTab.push_back(layout.space);
    }
    // The session's current space is kept if a tab shows it; otherwise the model tab is chosen,
    // and the session is told so that both agree.
    const auto shown = std::find(m_spaceOfTab.begin(), m_spaceOfTab.end(), m_session.Space());
    const int tab =
        shown == m_spaceOfTab.end() ? 0 : static_cast<int>(shown - m_spaceOfTab.begin());
    m_spaces->setCurrentIndex(tab);
    m_session.SetSpace(m_spaceOfTab[static_cast<std::size_t>(tab)]);
    m_view->setSpace(m_spaceOfTab[static_cast<std::size_t>(tab)]);
    m_spaces->show();
}

bool DrawingWindow::RestoreStoredGeometry() {
    const QByteArray stored = userSettings().value(kGeometryKey).toByteArray();
    // An empty value means nothing was stored. In that case restoreGeometry is not tried, and the
    // false result lets the caller place the window itself.
    return !stored.isEmpty() && restoreGeometry(stored);
}

bool DrawingWindow::IsModified() const {
    // Example: the drawing was saved at revision 5 and now reads 6, so it counts as modified until
    // a save sets m_savedRevision to 6. With no shown document or no session drawing, it never
    // counts as modified.
    return m_shown != nullptr && m_session.HasDrawing() && m_shown->revision() != m_savedRevision;
}

void DrawingWindow::refreshTitle() {
    QString name = QStringLiteral("(図面なし)");
    if (m_session.HasDrawing()) {
        name = fromPath(m_session.Path().filename());
        if (name.isEmpty()) {
            name = QStringLiteral("(無題)");
        }
    }
    // Qt replaces "[*]" with its modification mark while setWindowModified(true) is in force.
    setWindowTitle(name + QStringLiteral("[*] - Verinox 図面"));
    setWindowModified(IsModified());
    // While a pick runs, opening, saving and switching spaces are all disabled.
    const bool files = !m_pick;
    m_open->setEnabled(files);
    m_save->setEnabled(files && m_session.HasDrawing());
    m_saveAs->setEnabled(files && m_session.HasDrawing());
    m_spaces->setEnabled(files); // a pick stays in the space it began in
}

void DrawingWindow::sessionChanged(cadlink::dxf::DrawingChange change) {
    // Edits made through automation ("更新") come one cell at a time while the update runs
    // the event loop now and then; the window redraws once they have stopped for a quiet
    // moment, so a long update is not slowed by redrawing after every cell.
    if (change == cadlink::dxf::DrawingChange::Replaced) {
        m_replaced = true; // the document shown may be gone: look at it no more
    } else if (!m_replaced && !isWindowModified()) {
        setWindowModified(IsModified());
    }
    // Changes while the timer runs only raise a flag, and showChanges restarts the timer when it
    // finds that flag. Example: edits at 0, 100 and 200 ms start the timer at 0, so it fires at
    // 250 ms, sees the flag and restarts. With no further edits the redraw comes at 500 ms.
    if (m_redraw->isActive()) {
        m_changedSinceRedrawStarted = true;
    } else {
        m_changedSinceRedrawStarted = false;
        m_redraw->start();
    }
}

void DrawingWindow::showChanges() {
    if (m_changedSinceRedrawStarted) {
        m_changedSinceRedrawStarted = false;
        m_redraw->start(); // still being edited
        return;
    }
    if (m_pick) {
        // Changes that arrive during a pick wait; PickEntities restarts the timer once the pick
        // has ended.
        return; // the pick shows its drawing as it was when it began; see PickEntities
    }
    const drawing::Document* current = m_session.HasDrawing() ? &m_session.Document() : nullptr;
    // A replaced or different document is shown afresh, which zooms to its extents. The same
    // document with a newer revision is only rebuilt, which keeps the zoom.
    if (m_replaced || current != m_shown) {
        ShowSessionDrawing();
    } else if (m_shown != nullptr && m_shown->revision() != m_builtRevision) {
        rebuildView();
    }
    refreshTitle();
}

void DrawingWindow::rebuildView() {
    // If the session's document is not the one the view shows, rebuilding would reread the wrong
    // drawing, so the session's drawing is shown instead.
    if (!m_session.HasDrawing() || &m_session.Document() != m_shown) {
        ShowSessionDrawing();
        return;
    }
    m_view->rebuild();
    // Recording the revision keeps showChanges from rebuilding the same edits again.
    m_builtRevision = m_shown->revision();
    refreshTitle();
}

void DrawingWindow::showPointer(QPointF p) {
    // Both coordinates are shown with three decimals.
    m_coordinates->setText(
        QStringLiteral("X = %1  Y = %2").arg(p.x(), 0, 'f', 3).arg(p.y(), 0, 'f', 3));
}

// --- files -------------------------------------------------------------------------------------

QMessageBox::StandardButton DrawingWindow::ask(QMessageBox& box) {
    // When a hook is set, it answers in place of the modal dialog, and its button is returned as
    // if clicked.
    if (MessageBoxHook) {
        return MessageBoxHook(box);
    }
    box.exec();
    return box.standardButton(box.clickedButton());
}

void DrawingWindow::showError(const QString& what, const QString& file, const QString& reason) {
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    what + QStringLiteral("\n\n") + QDir::toNativeSeparators(file) +
                        QStringLiteral("\n") + reason,
                    QMessageBox::Ok, this);
    ask(box);
}

QString DrawingWindow::LastFolder() const {
    const QString folder = userSettings().value(kLastFolderKey).toString();
    // A stored folder that no longer exists falls back to the home folder.
    return (!folder.isEmpty() && QFileInfo(folder).isDir()) ? folder : QDir::homePath();
}

void DrawingWindow::rememberFolder(const QString& path) {
    // The folder of the file is stored, not the file itself.
    userSettings().setValue(kLastFolderKey, QFileInfo(path).absolutePath());
}

QString DrawingWindow::chooseFile(bool forSaving) {
    if (FileDialogHook) {
        // The hook gets the starting folder; an empty answer is treated as a cancelled dialog, as
        // with the real dialog.
        return FileDialogHook(forSaving, LastFolder());
    }
    const QString filter = QStringLiteral("DXF 図面 (*.dxf *.DXF);;すべてのファイル (*)");
    if (forSaving) {
        QString start = LastFolder();
        if (m_session.HasDrawing() && !m_session.Path().empty()) {
            // The current file's name is offered inside the last folder used.
            start = QDir(start).filePath(fromPath(m_session.Path().filename()));
        }
        return QFileDialog::getSaveFileName(this, QStringLiteral("名前を付けて保存"), start,
                                            filter);
    }
    return QFileDialog::getOpenFileName(this, QStringLiteral("図面を開く"), LastFolder(), filter);
}

bool DrawingWindow::MaybeKeepChanges() {
    if (!IsModified()) {
        return true;
    }
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("%1 は変更されています。保存しますか?")
                        .arg(fromPath(m_session.Path().filename())),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Save);
    // Save is the default button. Cancel, or a box closed without a choice, returns false, and the
    // caller then abandons its action.
    switch (ask(box)) {
    case QMessageBox::Save:
        // A failed or cancelled save also returns false, so the changes are not thrown away.
        return Save();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool DrawingWindow::Open() {
    // The pick check comes first, so the user is not asked about unsaved changes when opening is
    // refused anyway.
    if (m_pick || !MaybeKeepChanges()) {
        return false;
    }
    const QString path = chooseFile(false);
    // An empty path means the dialog was cancelled.
    return !path.isEmpty() && openPath(path);
}

bool DrawingWindow::OpenFile(const QString& path) {
    return !m_pick && MaybeKeepChanges() && openPath(path);
}

bool DrawingWindow::openPath(const QString& path) {
    if (m_pick) {
        return false; // the pick looks at the open drawing
    }
    try {
        // A failure is reported with a reason from JapaneseOpenFailure; the folder is remembered
        // and the drawing shown only on success.
        m_session.Open(toPath(path));
    } catch (const std::exception& error) {
        showError(QStringLiteral("図面を開けません。"), path, JapaneseOpenFailure(error));
        return false;
    }
    rememberFolder(path);
    ShowSessionDrawing();
    TellRepairs(path);
    return true;
}

void DrawingWindow::TellRepairs(const QString& path) {
    // The session's document is read here, which openPath has just opened.
    const auto& repairs = m_session.Document().handleRepairs();
    if (repairs.empty()) {
        return;
    }
    // A drawing gives each record a handle of its own; a writer that reused one is repaired
    // as a CAD's audit repairs it, and the user is told what saving will write.
    QString text = QStringLiteral("図面の中で重複していたハンドルを %1 件修復しました。"
                                  "修復は図面を保存したときに書き込まれます。\n\n%2")
                       .arg(repairs.size())
                       .arg(QDir::toNativeSeparators(path));
    // At most ten repairs are listed. Example: 13 repairs give ten lines and then a remainder of
    // 13 - 10 = 3.
    constexpr std::size_t kListed = 10;
    for (std::size_t i = 0; i < repairs.size() && i < kListed; ++i) {
        const auto& repair = repairs[i];
        text += QStringLiteral("\n%1 行目の %2: ハンドル %3 → %4")
                    .arg(repair.line)
                    .arg(QString::fromStdString(repair.type))
                    .arg(QString::number(repair.from, 16).toUpper())
                    .arg(QString::number(repair.to, 16).toUpper());
    }
    if (repairs.size() > kListed) {
        text += QStringLiteral("\nほか %1 件").arg(repairs.size() - kListed);
    }
    QMessageBox box(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
    ask(box);
}

bool DrawingWindow::Save() {
    if (!m_session.HasDrawing()) {
        return false;
    }
    // A drawing never saved has no path, so the user is asked for one.
    if (m_session.Path().empty()) {
        return SaveAs();
    }
    return SaveAs(fromPath(m_session.Path()));
}

bool DrawingWindow::SaveAs() {
    if (!m_session.HasDrawing()) {
        return false;
    }
    const QString path = chooseFile(true);
    return !path.isEmpty() && SaveAs(path);
}

bool DrawingWindow::SaveAs(const QString& path) {
    // Saving is refused during a pick, even though Save and the menu already check for one.
    if (!m_session.HasDrawing() || m_pick) {
        return false;
    }
    try {
        m_session.SaveAs(toPath(path));
    } catch (const std::exception& error) {
        showError(QStringLiteral("図面を保存できません。"), path, JapaneseSaveFailure(error));
        return false;
    }
    rememberFolder(path);
    // The saved revision follows the document, so the title loses its modification mark.
    m_savedRevision = m_session.Document().revision();
    refreshTitle();
    return true;
}

void DrawingWindow::closeEvent(QCloseEvent* event) {
    if (m_pick) {
        // The pick's caller still holds the drawing; it may be closed once the pick is over.
        CancelPick();
        event->ignore();
        return;
    }
    if (m_closeMinimizes) {
        event->ignore();
        // The notice about minimising is shown only once per window; every later close just
        // minimises.
        if (!m_toldMinimized) {
            m_toldMinimized = true;
            QMessageBox box(QMessageBox::Information, windowTitle(),
                            QStringLiteral("図面ウィンドウを最小化します。図面は開いたままです。\n"
                                           "「取得」で再び表示されます。ツールを終えるときは"
                                           "メインウィンドウを閉じてください。"),
                            QMessageBox::Ok, this);
            ask(box);
        }
        showMinimized();
        return;
    }
    if (!MaybeKeepChanges()) {
        event->ignore();
        return;
    }
    // Closing the CAD's window closes its drawing: the tool then finds no CAD running.
    m_session.Close();
    ShowSessionDrawing();
    event->accept();
}

// --- the pick ----------------------------------------------------------------------------------

std::vector<drawing::EntityId> DrawingWindow::PickEntities(const drawing::Document& document,
                                                           const drawing::TypeFilter& filter,
                                                           const drawing::Document::Space& space) {
    if (m_pick) {
        // A second pick while one runs returns an empty selection at once.
        return {}; // one pick at a time
    }
    // Picking on a document other than the one shown switches the view to it and counts it
    // unmodified. The same document with newer edits is rebuilt, so the pick sees them.
    if (&document != m_shown) {
        m_shown = &document;
        m_view->setDocument(&document);
        m_savedRevision = document.revision();
        refreshSpaceTabs();
    } else if (document.revision() != m_builtRevision) {
        m_view->rebuild();
    }
    // The user picks in the space asked for: its tab is shown.
    if (const auto tab = std::find(m_spaceOfTab.begin(), m_spaceOfTab.end(), space);
        tab != m_spaceOfTab.end()) {
        m_spaces->setCurrentIndex(static_cast<int>(tab - m_spaceOfTab.begin()));
    }
    // The space is set on the view even when no tab matches it.
    m_view->setSpace(space);
    m_builtRevision = document.revision();
    // The nested loop blocks the caller until endPick quits it, while the window keeps handling
    // events. The Pick holds pointers to the document, the filter and this loop, and all of them
    // outlive loop.exec().
    QEventLoop loop;
    m_pick.emplace();
    m_pick->document = &document;
    m_pick->filter = &filter;
    m_pick->loop = &loop;
    m_view->setSelected({});
    const QString prompt = QString::fromStdU16String(kPrompt);
    m_view->setPrompt(prompt);
    statusBar()->showMessage(prompt);
    refreshTitle();
    BringToForeground();
    m_view->setFocus();

    loop.exec();

    std::vector<drawing::EntityId> picked;
    // A cancelled pick returns nothing, whatever had been selected.
    if (!m_pick->cancelled) {
        picked = std::move(m_pick->picked);
    }
    // The pick is reset before its overlays are cleared, so the handlers no longer treat input as
    // part of a pick.
    m_pick.reset();
    m_view->setPrompt({});
    m_view->setRubberBand(std::nullopt, false);
    m_view->setHovered(std::nullopt);
    m_view->setSelected({});
    statusBar()->clearMessage();
    refreshTitle();
    // Replacements or edits held back during the pick are shown now.
    if (m_replaced || document.revision() != m_builtRevision) {
        m_redraw->start(); // what changed while the pick ran
    }
    return picked;
}

void DrawingWindow::CancelPick() {
    endPick(true);
}

void DrawingWindow::FinishPick() {
    endPick(false);
}

bool DrawingWindow::IsMinimized() {
    return isMinimized();
}

void DrawingWindow::RestoreMinimized() {
    // Restored from the icon as a CAD's window is: a maximised window comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
}

void DrawingWindow::BringToForeground() {
    // As the system's foreground call: a minimised window stays an icon (the pick restores it
    // first, RestoreMinimized).
    if (!isVisible()) {
        show();
    }
    raise();
    activateWindow();
}

void DrawingWindow::ShowInFront() {
    bringToFront(*this);
}

void DrawingWindow::SetMainWindow(QWidget* window) {
    m_mainWindow = window;
    // The menu item shows only while there is a main window to bring forward.
    m_showMain->setVisible(window != nullptr);
}

void DrawingWindow::endPick(bool cancelled) {
    // Ending a pick twice does nothing; for example, an Escape followed by a close cannot
    // overwrite the cancelled flag.
    if (!m_pick || m_pick->loop == nullptr) {
        return;
    }
    m_pick->cancelled = cancelled;
    m_pick->loop->quit();
    // The Pick lives on until loop.exec returns in PickEntities; a null loop tells the handlers
    // that input no longer belongs to the pick.
    m_pick->loop = nullptr;
}

bool DrawingWindow::offered(drawing::EntityId id) const {
    // Erased entities are never offered; the rest are matched by type name against the pick's
    // filter.
    if (!m_pick || m_pick->document->isErased(id)) {
        return false;
    }
    return m_pick->filter->matches(m_pick->document->entity(id).typeName());
}

void DrawingWindow::takeIntoPick(const std::vector<drawing::EntityId>& ids, bool remove) {
    std::vector<drawing::EntityId>& picked = m_pick->picked;
    // Without Shift, an id is added only if it is absent, so there are no duplicates; with Shift,
    // it is removed if present. The order of first selection is kept.
    for (const drawing::EntityId id : ids) {
        const auto at = std::find(picked.begin(), picked.end(), id);
        if (remove && at != picked.end()) {
            picked.erase(at);
        } else if (!remove && at == picked.end()) {
            picked.push_back(id);
        }
    }
    m_view->setSelected(picked);
    statusBar()->showMessage(QString::fromStdU16String(kPrompt) +
                             QStringLiteral(" %1 個を選択").arg(picked.size()));
}

void DrawingWindow::GuardClosingOf(QWidget& window) {
    // Only one window is guarded at a time; the previous one loses the filter.
    if (m_guarded) {
        m_guarded->removeEventFilter(this);
    }
    m_guarded = &window;
    window.installEventFilter(this);
}

bool DrawingWindow::eventFilter(QObject* watched, QEvent* event) {
    // While a pick runs the main window defers its own closing; ask once it really closes.
    if (watched == m_guarded && event->type() == QEvent::Close && !m_pick && !MaybeKeepChanges()) {
        event->ignore();
        return true;
    }
    // Input is diverted only while the pick's loop is still running.
    if (watched == m_view && m_pick && m_pick->loop != nullptr) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return handlePickMouse(event);
        case QEvent::KeyPress:
            return handlePickKey(static_cast<QKeyEvent*>(event));
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool DrawingWindow::handlePickMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF at = mouse->position();
    const auto isOffered = [this](drawing::EntityId id) { return offered(id); };
    Pick& pick = *m_pick;
    if (event->type() == QEvent::MouseButtonPress) {
        // The right button finishes the pick, like Enter.
        if (mouse->button() == Qt::RightButton) {
            FinishPick();
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            // A left press only records its start; the choice between click and window comes on
            // release.
            pick.pressedAt = at;
            pick.dragging = false;
            return true;
        }
        return false; // the middle button pans
    }
    if (event->type() == QEvent::MouseMove) {
        if (pick.pressedAt && (mouse->buttons() & Qt::LeftButton)) {
            const QPointF moved = at - *pick.pressedAt;
            // Once dragging has begun it stays on, even back near the start. A drag to the left is
            // a crossing: press at x=300, pointer at x=250, so crossing.
            if (pick.dragging || std::hypot(moved.x(), moved.y()) >= kDragThreshold) {
                pick.dragging = true;
                m_view->setRubberBand(QRectF(*pick.pressedAt, at), at.x() < pick.pressedAt->x());
                m_view->setHovered(std::nullopt);
            }
        } else if (!(mouse->buttons() & Qt::MiddleButton) && !m_view->isBuilding()) {
            // While the drawing is being built nothing is offered under the pointer: the
            // pointer must not wait for it.
            m_view->setHovered(m_view->entityAt(at, isOffered));
        }
        return false; // the view shows the pointer's coordinates and pans
    }
    // Releases of other buttons, or releases without a recorded left press, go on to the view.
    if (mouse->button() != Qt::LeftButton || !pick.pressedAt) {
        return false;
    }
    const bool remove = (mouse->modifiers() & Qt::ShiftModifier) != 0;
    if (pick.dragging) {
        const QPointF from = *pick.pressedAt;
        const bool crossing = at.x() < from.x();
        // The corners are converted to drawing coordinates and normalised, since a drag may run in
        // any direction.
        const QRectF area(m_view->toDrawing(from), m_view->toDrawing(at));
        takeIntoPick(m_view->entitiesIn(area.normalized(), crossing, isOffered), remove);
        m_view->setRubberBand(std::nullopt, false);
    } else if (const auto id = m_view->entityAt(at, isOffered)) {
        takeIntoPick({*id}, remove);
    }
    pick.pressedAt.reset();
    pick.dragging = false;
    return true;
}

bool DrawingWindow::handlePickKey(QKeyEvent* event) {
    switch (event->key()) {
    // Return, Enter and Space finish the pick, and Escape cancels it; other keys pass on.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        FinishPick();
        return true;
    case Qt::Key_Escape:
        CancelPick();
        return true;
    default:
        return false;
    }
}

void DrawingWindow::keyPressEvent(QKeyEvent* event) {
    // Keys sent to the window itself, not through the view's filter, are handled the same way
    // during a pick.
    if (m_pick && m_pick->loop != nullptr && handlePickKey(event)) {
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace gui
