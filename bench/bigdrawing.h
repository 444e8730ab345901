#pragma once

// A large drawing for benchmarks: a table of `rows` x `cols` cells (ruling LINEs and one TEXT
// per cell, a tenth of the cells left empty) among `others` other entities (lines, circles,
// texts) away from the table, written into the model space of the example drawing (an R2018
// file) so that outside readers accept it.

#include <filesystem>
#include <string>

namespace bench {

struct BigDrawing {
    int rows = 2000;
    int cols = 12;
    int others = 300000;
};

// The drawing's bytes. `example` is the example drawing used as the frame.
std::string MakeBigDrawing(const BigDrawing& layout, const std::filesystem::path& example);

// The example drawing of the source tree.
std::filesystem::path ExampleDrawing();

// Table cell (row, col), counted from 0, is left empty in the drawing.
inline bool CellLeftEmpty(int row, int col) {
    return (row * 7 + col * 3) % 10 == 0;
}

} // namespace bench
