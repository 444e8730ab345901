// SPDX-License-Identifier: Apache-2.0

#include "app/tncadvnxform.h"

#include "app/copygrid.h"
#include "app/text.h"
#include "table/drawingupdate.h"
#include "table/harvest.h"
#include "table/reconstruction.h"
#include "table/tolerance.h"

#include <cstdio>

namespace app {

TncadVNXForm::TncadVNXForm(FormHost& host) : m_host(host) {
    wireGridEvents();
}

void TncadVNXForm::AttachCad(cadlink::CadServer& server, cadlink::WindowSystem& windows) {
    m_cadServer = &server;
    m_windows = &windows;
    // Each AttachCad replaces the window link with one over the new window system; the previous
    // link is destroyed.
    m_windowLink = std::make_unique<cadlink::CadWindowLink>(windows);
}

bool TncadVNXForm::cadRunning() {
    return m_cadServer != nullptr && m_cadServer->IsCadRunning();
}

bool TncadVNXForm::CellTakesLineBreaks(std::int32_t col, std::int32_t row) {
    // Column 0 and row 0 never take line breaks, nor does any cell when no CAD is attached or its
    // texts hold none.
    if (m_cadServer == nullptr || !m_cadServer->TextsHoldLineBreaks() ||
        !StringGrid1.IsValid(col, row) || col < 1 || row < 1) {
        return false;
    }
    const auto multiLine = [this](std::int64_t id) {
        const std::int32_t index = Model.FindTextByObjId(id);
        return index >= 0 && Model.TextAry[static_cast<std::size_t>(index)].multiLine;
    };
    // A nonzero object id ties the cell to a drawing text; a cell without one is judged by its
    // column's reference text, and is false when there is none.
    if (const std::int64_t id = StringGrid1.Objects(col, row); id != 0) {
        return multiLine(id);
    }
    const auto reference = table::FindReferenceText(StringGrid1, col, Model);
    return reference && multiLine(reference->id);
}

// The cancel character: ends a command the user left running in the CAD.
constexpr char16_t kCancelCommand[] = u"\x0003";

void TncadVNXForm::Button1Click() {
    // Refused while another long command runs, since ProcessMessages inside it can deliver a
    // second click.
    if (m_busy) {
        return;
    }
    BusyScope busy(m_busy);
    const bool running = cadRunning();
    // The user is asked only when the CAD is running and the grid has pending edits; declining
    // leaves grid, spinners and log untouched.
    if (running && table::HasPendingEdits(StringGrid1, Model) &&
        !m_host.Confirm(u"更新していない変更があります。破棄して取得しますか？")) {
        return;
    }
    // Setting the spinners from here does not change the frozen rows and columns.
    UpDown1.Position = 0;
    UpDown2.Position = 0;
    Edit2Text = u"0";
    Edit3Text = u"0";
    stateChanged();
    // Without a CAD only the spinners are reset and the acquisition closed; the grid stays as it
    // is.
    if (!running) {
        CloseAcquisition();
        return;
    }
    m_windowLink->SendCadCommand(kCancelCommand);
    const auto app = m_cadServer->GetActiveApp();
    const cadlink::WindowHandle cadWindow = app->AppWindow();
    m_windows->BringToForeground(cadWindow);
    const auto doc = app->CurrentDrawing();
    Caption = doc->DrawingName();
    stateChanged();

    const auto pickSet = table::GetTempSelection(*doc);
    // However the pick and the harvest end, the temporary selection set is emptied and
    // removed from the user's drawing.
    try {
        pickSet->ClearMembers();
        const cadlink::PickFilter filter = table::TablePickFilter();
        // A minimised CAD window is restored and given 500 ms before this window minimises and the
        // CAD comes forward for the pick.
        if (m_windows->IsMinimized(cadWindow)) {
            m_windows->RestoreMinimized(cadWindow);
            m_host.Sleep(500);
        }
        m_host.MinimizeWindow();
        m_windows->BringToForeground(cadWindow);
        // Only std::exception from the pick is swallowed, so the window is restored and the
        // harvest runs; anything else reaches the outer handler.
        try {
            pickSet->PickOnScreen(filter);
        } catch (const std::exception&) {
            // A cancelled or failed pick leaves whatever the set holds, usually nothing.
        }
        m_host.RestoreWindow();
        // Cleared after the pick, so the log holds only this acquisition's lines.
        Memo1.Clear();
        const std::int32_t members = pickSet->MemberCount();
        Log(u"Select = " + Decimal(members));
        // With no members the harvest is skipped, yet the set is removed and Reconstruct still
        // runs on whatever Model holds.
        if (members > 0) {
            harvest(*pickSet, members);
        }
    } catch (...) {
        // Cleanup failures are swallowed so that the rethrow below carries the exception from the
        // pick or harvest.
        try {
            pickSet->ClearMembers();
            pickSet->DeletePickSet();
        } catch (const std::exception&) {
            // The first failure is the one the user needs to see.
        }
        throw;
    }
    pickSet->ClearMembers();
    pickSet->DeletePickSet();

    Log(u"Line = " + Decimal(static_cast<std::int64_t>(Model.LineAry.size())) + u", Text = " +
        Decimal(static_cast<std::int64_t>(Model.TextAry.size())));
    Reconstruct();
    CloseAcquisition();
}

void TncadVNXForm::harvest(cadlink::PickSet& pickSet, std::int32_t members) {
    const std::uint32_t t0 = m_host.TickCount();
    // The callback's k counts from 0, so the position runs from 1 to members.
    ProgressBar1.Max = members;
    const std::u16string ofMembers = u" / " + Decimal(members);
    table::HarvestPick(
        pickSet, members, Model,
        [&](std::int32_t k) {
            // " k+1 / members", rewritten in place: this runs once per entity.
            std::u16string& status = StatusPanels[0];
            // For k = 4 of 120 members the panel reads " 5 / 120".
            status.assign(1, u' ');
            AppendDecimal(status, k + 1);
            status += ofMembers;
            ProgressBar1.Position = k + 1;
            stateChanged();
            m_host.ProcessMessages();
        },
        [&](std::u16string_view line) { Log(line); });
    ProgressBar1.Position = 0;
    // The tick count wraps; the unsigned difference is right across the wrap.
    const std::uint32_t elapsed = m_host.TickCount() - t0;
    char seconds[32];
    // An elapsed 1234 ms is logged as "1.234 sec".
    std::snprintf(seconds, sizeof seconds, "%.3f sec", elapsed / 1000.0);
    Log(Ascii(seconds));
}

void TncadVNXForm::Button2Click() {
    if (m_busy) {
        return;
    }
    BusyScope busy(m_busy);
    if (!cadRunning()) {
        ProgressBar1.Position = 0;
        stateChanged();
        return;
    }
    m_windowLink->SendCadCommand(kCancelCommand);
    const auto app = m_cadServer->GetActiveApp();
    const auto doc = app->CurrentDrawing();
    // One tick per data cell, row 0 and column 0 excluded: counts of 40 and 20 give 39 × 19 = 741.
    ProgressBar1.Max = (StringGrid1.RowCount() - 1) * (StringGrid1.ColCount() - 1);
    ProgressBar1.Position = 0;
    // Emptied first, so a failing update leaves no figures of an earlier one in LastUpdate.
    LastUpdate = {};
    const table::UpdateResult result = table::UpdateDrawing(
        *doc, StringGrid1, Model,
        [&] {
            ++ProgressBar1.Position;
            stateChanged();
            m_host.ProcessMessages();
        },
        [&](std::u16string_view line) { Log(line); });
    LastUpdate = result;
    ProgressBar1.Position = 0;
    // The snapshot is retaken from the written grid, so a later restore goes back to this state.
    CopyGrid(StringGrid1, StringGrid2);
    Log(u"[更新] 編集 = " + Decimal(result.edited) + u", 追加 = " + Decimal(result.added) +
        u", 削除 = " + Decimal(result.deleted));
    // The drawing is regenerated only when the update erased entities.
    if (result.erased) {
        doc->Regenerate(0);
    }
    ProgressBar1.Position = 0;
    stateChanged();
}

void TncadVNXForm::Log(std::u16string_view line) {
    // Every line notifies the host; Reconstruct adds to Memo1 directly and notifies once at its
    // end.
    Memo1.Add(line);
    stateChanged();
}

void TncadVNXForm::CheckBox2Click() {
    // Only ticking clears the other box; unticking leaves both unticked.
    if (CheckBox2.Checked) {
        CheckBox3.Checked = false;
    }
    stateChanged();
}

void TncadVNXForm::CheckBox3Click() {
    if (CheckBox3.Checked) {
        CheckBox2.Checked = false;
    }
    stateChanged();
}

void TncadVNXForm::UpDown1Click() {
    // Position p freezes p + 1 rows, row 0 included, and applies only while a scrolling row
    // remains: with 20 rows, positions up to 18 apply and 19 is ignored.
    if (UpDown1.Position < StringGrid1.RowCount() - 1) {
        StringGrid1.SetFixedRows(UpDown1.Position + 1);
    }
    stateChanged();
}

void TncadVNXForm::UpDown2Click() {
    if (UpDown2.Position < StringGrid1.ColCount() - 1) {
        StringGrid1.SetFixedCols(UpDown2.Position + 1);
    }
    stateChanged();
}

void TncadVNXForm::Reconstruct() {
    // The tolerance text is read anew for each step; both see the same text.
    table::ClassifyLines(Model, table::ParseTolerance(Edit1Text));
    table::MergeBoundaries(Model, table::ParseTolerance(Edit1Text));
    Memo1.Add(u"Yoko = " + Decimal(static_cast<std::int64_t>(Model.YokoAry.size())) + u", Tate = " +
              Decimal(static_cast<std::int64_t>(Model.TateAry.size())));
    table::FillGrid(Model, StringGrid1,
                    [this](const std::u16string& text) { return m_host.TextWidth(text); });

    // Taken right after the fill, so the new grid starts with no edits against its snapshot.
    CopyGrid(StringGrid1, StringGrid2);
    ProgressBar1.Position = 0;
    StatusPanels[0].clear();
    StringGrid1.BeginUpdate();
    for (int r = 0; r < StringGrid1.RowCount(); ++r) {
        StringGrid1.SetRowHeights(r, StringGrid1.DefaultRowHeight());
    }
    StringGrid1.EndUpdate();
    // Writing back needs at least two Yoko and two Tate boundaries and one text; the menu item
    // follows, and the block undo starts disabled.
    Button2.Enabled =
        Model.YokoAry.size() > 1 && Model.TateAry.size() > 1 && !Model.TextAry.empty();
    N6.Enabled = Button2.Enabled;
    UNDO1.Enabled = false;
    stateChanged();
}

void TncadVNXForm::N8Click(zenHanUtil::Conversion conversion) {
    if (m_busy) {
        return;
    }
    BusyScope busy(m_busy);
    CopyGrid(StringGrid1, StringGrid2);
    // Handed to each conversion so that pending events run during long work.
    const zenHanUtil::EventPump pump = [this] { m_host.ProcessMessages(); };
    // The rows are fixed when the command starts; the columns are read again for every row,
    // so a selection changed meanwhile applies to the rows not yet begun.
    const grid::CellRect rows = StringGrid1.Selection();
    for (int r = rows.top; r <= rows.bottom; ++r) {
        const grid::CellRect columns = StringGrid1.Selection();
        for (int c = columns.left; c <= columns.right; ++c) {
            if (!StringGrid1.IsValid(c, r)) {
                continue;
            }
            std::u16string text = StringGrid1.Cells(c, r);
            zenHanUtil::convert(conversion, text, pump);
            StringGrid1.SetCells(c, r, std::move(text));
        }
    }
    stateChanged();
}

void TncadVNXForm::CloseAcquisition() {
    ProgressBar1.Position = 0;
    StatusPanels[0].clear();
    StatusPanels[1].clear();
    // A spinner is enabled only with more than two rows, or columns, to freeze.
    UpDown1.Enabled = StringGrid1.RowCount() > 2;
    UpDown2.Enabled = StringGrid1.ColCount() > 2;
    stateChanged();
}

} // namespace app
