// SPDX-License-Identifier: Apache-2.0

// Writes the large benchmark drawing to a file, for measuring other readers on it:
//   make_bench_drawing OUT.dxf [ROWS] [OTHERS]

#include "bigdrawing.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make_bench_drawing OUT.dxf [ROWS] [OTHERS]\n";
        return 2;
    }
    bench::BigDrawing layout;
    if (argc > 2) {
        layout.rows = std::atoi(argv[2]);
    }
    if (argc > 3) {
        layout.others = std::atoi(argv[3]);
    }
    std::ofstream(argv[1], std::ios::binary)
        << bench::MakeBigDrawing(layout, bench::ExampleDrawing());
    return 0;
}
