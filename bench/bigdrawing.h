// SPDX-License-Identifier: Apache-2.0

#pragma once

// A large drawing for benchmarks: a table of `rows` x `cols` cells (ruling LINEs and one TEXT
// per cell, a tenth of the cells left empty) among `others` other entities (lines, circles,
// texts) away from the table, written into the model space of the example drawing (an R2018
// file) so that outside readers accept it.

#include <cstddef>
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

// The benchmarks' folder in the system's temporary one (made when first asked), where their
// drawings and outputs go.
const std::filesystem::path& ScratchDir();

// The drawing with `rows` x 12 table cells among 300,000 other entities (the command line's
// benchmark drawing), written once per run into a folder of the system's temporary one; the
// benchmark programs share the file.
const std::filesystem::path& BenchDrawingFile(int rows);

// Reads the file with read(2) into buffer (size bytes at most), and nothing else; returns the
// bytes read.
std::size_t ReadInto(const std::filesystem::path& path, char* buffer, std::size_t size);
// A plain read into freshly allocated memory, as most programs read a file: the baseline the
// benchmarks' "x_read" ratios are taken over.
std::size_t ReadIntoMemory(const std::filesystem::path& path);

// Table cell (row, col), counted from 0, is left empty in the drawing.
inline bool CellLeftEmpty(int row, int col) {
    return (row * 7 + col * 3) % 10 == 0;
}

} // namespace bench
