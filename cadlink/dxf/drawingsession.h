// SPDX-License-Identifier: Apache-2.0

#pragma once

// The DXF backend of the automation interface: a drawing session that holds one open DXF
// document and plays the running CAD for it. Object ids are entity handles; the session's
// named selection sets live as long as the session (DXF files do not store them);
// PickOnScreen asks a pick provider (the drawing window, command-line options or a test);
// text setters are staged and Commit applies them to the document.

#include "cadlink/automation.h"
#include "cadlink/windowsystem.h"
#include "drawing/document.h"
#include "drawing/pick.h"
#include "drawing/typefilter.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cadlink::dxf {

// Makes the selection of a PickOnScreen.
class PickProvider {
public:
    virtual ~PickProvider() = default;
    // The entities picked among the live entities of `space` that `filter` lets through, in
    // the order they were picked; empty for a cancelled pick. May block while a user picks.
    virtual std::vector<drawing::EntityId> PickEntities(const drawing::Document& document,
                                                        const drawing::TypeFilter& filter,
                                                        const drawing::Document::Space& space) = 0;
};

// A pick without a user: every entity the filter lets through, in file order, or those
// entirely inside (window) or inside or crossing (crossing) a rectangle.
class RectanglePick : public PickProvider {
public:
    RectanglePick() = default;
    RectanglePick(drawing::PickMode mode, const drawing::PickRect& rect)
        : m_mode(mode), m_rect(rect) {}
    std::vector<drawing::EntityId> PickEntities(const drawing::Document& document,
                                                const drawing::TypeFilter& filter,
                                                const drawing::Document::Space& space) override;

private:
    drawing::PickMode m_mode = drawing::PickMode::All;
    drawing::PickRect m_rect{{}, {}};
};

// What changed in a drawing session.
enum class DrawingChange {
    Edited,   // the open drawing was edited: its revision moved
    Replaced, // a drawing was opened or set in place of the open one, or the drawing closed
};

class DrawingSession : public CadServer {
public:
    DrawingSession();
    ~DrawingSession() override;
    DrawingSession(const DrawingSession&) = delete;
    DrawingSession& operator=(const DrawingSession&) = delete;

    // Opens a drawing file, replacing the open one. Throws drawing::DxfError; the open
    // drawing stays when it does.
    void Open(const std::filesystem::path& path,
              drawing::FileAccess access = drawing::FileAccess::Read);
    // Makes `document` the open drawing; `path` is where Save writes it.
    void SetDocument(drawing::Document document, std::filesystem::path path);
    // Closes the drawing: the CAD no longer counts as running; automation objects handed out
    // before fail from now on.
    void Close();
    [[nodiscard]] bool HasDrawing() const;
    // The open drawing; throws CadError without one.
    [[nodiscard]] drawing::Document& Document();
    [[nodiscard]] const std::filesystem::path& Path() const;
    // Writes the drawing to `path` (atomically, the previous file kept as .bak) and makes it
    // the drawing's path. Throws drawing::SaveError; the file on disk is untouched then.
    void SaveAs(const std::filesystem::path& path);
    void Save() { SaveAs(Path()); }

    // Who answers PickOnScreen; without one a pick fails (and "取得" reads nothing). Not
    // owned.
    void SetPickProvider(PickProvider* provider);
    // Whether a pick for texts takes multi-line texts (MTEXT) too; off unless set. An MTEXT
    // is offered as a text whatever this says, should a pick hold one.
    void SetMTextCells(bool on);
    [[nodiscard]] bool MTextCells() const;
    // Whether a pick for texts takes block references too, as what they show: the lines and
    // texts of their blocks (nested ones too) placed as the reference places them, and their
    // attributes, each offered as a line or a text; and whether a table whose texts all stand
    // turned by one angle, its lines along and across them, is offered in its own upright
    // frame. Off unless set. A text a block's definition holds changes only where the block is
    // shown once in the drawing; an attribute's value changes, an emptied one is not erased.
    void SetBlocks(bool on);
    [[nodiscard]] bool Blocks() const;
    // Where picks are made: model space unless set; set back to it when a drawing is opened.
    void SetSpace(const drawing::Document::Space& space);
    [[nodiscard]] const drawing::Document::Space& Space() const;
    // Whether a large pick set read from its first member in order has its lines and texts
    // decoded ahead on a thread of its own; on unless set. What the members give is the same
    // either way.
    void SetDecodesAhead(bool on);
    // The handle AppWindow reports: the drawing window's, 0 without one.
    void SetAppWindow(WindowHandle window);
    // Called by Regenerate: the drawing window redraws.
    std::function<void()> OnRegenerate;
    // Called after every change of what the session holds, as a document tells its views:
    // each edit of the drawing (made through automation or on Document() directly) and each
    // drawing opened, set or closed. Called on the thread that made the change, once per
    // change and while the caller goes on editing: a listener that redraws should wait for
    // the edits to stop.
    std::function<void(DrawingChange)> OnChanged;
    // Called before every such change begins, on the thread that makes it, with what the
    // change will be: before each edit of the drawing and before a drawing is opened, set or
    // closed in place of the open one. A listener that reads the drawing on other threads (a
    // display list being built) waits for them or stops them here.
    std::function<void(DrawingChange)> OnChanging;

    // CadServer: running while a drawing is open.
    bool IsCadRunning() override;
    std::shared_ptr<CadApp> GetActiveApp() override;
    // While picks take multi-line texts (SetMTextCells).
    bool TextsHoldLineBreaks() override { return MTextCells(); }

    // The id automation reports for an entity: its handle, or for an entity without one (R12
    // drawings may have none) a negative id of its own.
    [[nodiscard]] static std::int64_t ObjectIdOf(const drawing::Document& document,
                                                 drawing::EntityId id);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace cadlink::dxf
