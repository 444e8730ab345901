// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// Exit status of `apply` when the update logged at least one cell it could not write back.
inline constexpr int kExitCellFailures = 3;

// `verinox-cli extract DRAWING.dxf [--window X1,Y1,X2,Y2 | --crossing X1,Y1,X2,Y2]
//  [--tolerance T] [--mtext] [--blocks] [--layout NAME] [--json]`: acquires the table as
// "取得" does, picking every entity of model space (or of the layout NAME) of type TEXT or
// *LINE (with --mtext also MTEXT, read as cells of their plain text; with --blocks also block
// references, read as the lines, texts and attributes they show) or those inside / crossing
// the rectangle, and prints the data cells as clipboard
// text (TAB between cells, CR LF after every row; with --mtext a cell holding a line break, TAB
// or double quote is quoted as spreadsheets do) or, with --json, one object with the drawing's
// name, the log, the boundaries, the grid size and every data cell's text and id. Exit 2 for
// bad usage or a drawing that cannot be read.
int runExtract(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err);

// `verinox-cli apply DRAWING.dxf EDITS.tsv [--window …|--crossing …] [--tolerance T]
//  [--mtext] [--blocks] [--layout NAME] [-o OUT.dxf]`: acquires as extract does, pastes EDITS.tsv
//  (UTF-8) at the first
// data cell as the grid's paste does (with --mtext, read as spreadsheets write tab-separated
// text, so that quoted cells may hold line breaks), runs "更新" and saves the drawing (to OUT, or
// over DRAWING with the previous file kept as .bak). Prints the update's log lines. Exit 0 when
// every cell was written back, 3 when some could not be, 2 for bad usage or an unreadable drawing
// or edits file (nothing written), 1 when saving failed.
int runApply(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err);

inline constexpr const char* kExtractSynopsis =
    "extract DRAWING.dxf [--window X1,Y1,X2,Y2 | --crossing X1,Y1,X2,Y2] [--tolerance T] "
    "[--mtext]\n"
    "                 [--blocks] [--layout NAME] [--json]\n"
    "                 print the table drawn in DRAWING as tab-separated text or JSON";
inline constexpr const char* kApplySynopsis =
    "apply DRAWING.dxf EDITS.tsv [--window ...|--crossing ...] [--tolerance T] [--mtext]\n"
    "                 [--blocks] [--layout NAME] [-o OUT.dxf]\n"
    "                 write the cells of EDITS.tsv into the table drawn in DRAWING";

} // namespace cli
