#include "app/tncadvnxform.h"

#include "app/copygrid.h"
#include "app/text.h"
#include "table/reconstruction.h"
#include "table/tolerance.h"

namespace app {

TncadVNXForm::TncadVNXForm(FormHost& host) : m_host(host) {}

void TncadVNXForm::Log(std::u16string_view line) {
    Memo1.Add(line);
    stateChanged();
}

void TncadVNXForm::CheckBox2Click() {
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
    Memo1.Add(u"Yoko = " + Decimal(static_cast<std::int64_t>(Model.YokoAry.size())) +
              u", Tate = " + Decimal(static_cast<std::int64_t>(Model.TateAry.size())));
    table::FillGrid(Model, StringGrid1,
                    [this](const std::u16string& text) { return m_host.TextWidth(text); });

    CopyGrid(StringGrid1, StringGrid2);
    ProgressBar1.Position = 0;
    StatusPanels[0].clear();
    StringGrid1.BeginUpdate();
    for (int r = 0; r < StringGrid1.RowCount(); ++r) {
        StringGrid1.SetRowHeights(r, StringGrid1.DefaultRowHeight());
    }
    StringGrid1.EndUpdate();
    Button2.Enabled =
        Model.YokoAry.size() > 1 && Model.TateAry.size() > 1 && !Model.TextAry.empty();
    N6.Enabled = Button2.Enabled;
    UNDO1.Enabled = false;
    stateChanged();
}

void TncadVNXForm::CloseAcquisition() {
    ProgressBar1.Position = 0;
    StatusPanels[0].clear();
    StatusPanels[1].clear();
    UpDown1.Enabled = StringGrid1.RowCount() > 2;
    UpDown2.Enabled = StringGrid1.ColCount() > 2;
    stateChanged();
}

} // namespace app
