// SPDX-License-Identifier: Apache-2.0

// Reads a drawing with dxflib and keeps the model space's TEXT, LINE and LWPOLYLINE entities in
// vectors, then prints how many of each it holds: the plain reader's share of what
// verinox-cli extract does, with no table work. Built and timed by bench/compare/run.
//   dxflib_read DRAWING.dxf
//
// dxflib hands an LWPOLYLINE over as a polyline followed by its vertices, the same calls an
// old-style POLYLINE makes, so "polylines" counts both kinds. Entities inside block
// definitions are left out, as the other readers look at the model space only.

#include <cstdio>
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Point {
    double x = 0;
    double y = 0;
};

struct Line {
    Point start;
    Point end;
};

struct Text {
    Point insert;
    std::string value;
};

struct Polyline {
    bool closed = false;
    std::vector<Point> vertices;
};

class Collector : public DL_CreationAdapter {
public:
    void addBlock(const DL_BlockData&) override { m_inBlock = true; }
    void endBlock() override { m_inBlock = false; }

    void addLine(const DL_LineData& d) override {
        if (!m_inBlock) {
            lines.push_back({{d.x1, d.y1}, {d.x2, d.y2}});
        }
    }
    void addText(const DL_TextData& d) override {
        if (!m_inBlock) {
            texts.push_back({{d.ipx, d.ipy}, d.text});
        }
    }
    void addPolyline(const DL_PolylineData& d) override {
        m_polyline = nullptr;
        if (!m_inBlock) {
            polylines.push_back({(d.flags & 1) != 0, {}});
            polylines.back().vertices.reserve(d.number);
            m_polyline = &polylines.back();
        }
    }
    void addVertex(const DL_VertexData& d) override {
        if (m_polyline) {
            m_polyline->vertices.push_back({d.x, d.y});
        }
    }
    void endEntity() override { m_polyline = nullptr; }
    void endSequence() override { m_polyline = nullptr; }

    std::vector<Line> lines;
    std::vector<Text> texts;
    std::vector<Polyline> polylines;

private:
    bool m_inBlock = false;
    Polyline* m_polyline = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dxflib_read DRAWING.dxf\n");
        return 2;
    }
    Collector collector;
    // DL_Dxf is large; keep it off the stack.
    const auto dxf = std::make_unique<DL_Dxf>();
    if (!dxf->in(argv[1], &collector)) {
        std::fprintf(stderr, "dxflib_read: cannot read %s\n", argv[1]);
        return 1;
    }
    std::size_t vertices = 0;
    for (const Polyline& p : collector.polylines) {
        vertices += p.vertices.size();
    }
    std::printf("%zu lines, %zu texts, %zu polylines (%zu vertices)\n", collector.lines.size(),
                collector.texts.size(), collector.polylines.size(), vertices);
    return 0;
}
