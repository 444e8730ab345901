// SPDX-License-Identifier: Apache-2.0

// The automation contract run over the in-process implementations: the fake CAD the form's
// tests use, and the DXF drawing session that plays the CAD on a drawing.

#include "automation_contract.h"
#include "cadlink/dxf/drawingsession.h"
#include "support/fakecad.h"

#include <gtest/gtest.h>

namespace {

struct FakeCadBackend {
    FakeCadBackend() {
        text = cad.AddText(u"A-1", {2, -8, 0});
        line = cad.AddLine({0, 0, 0}, {30, 0, 0});
        poly = cad.AddPoly({0, 0, 60, 0, 60, -30, 0, -30}, true);
        cad.SetPickResult({text, line, poly});
    }
    cadlink::CadServer& Server() { return cad; }

    support::FakeCad cad;
    std::int64_t text = 0;
    std::int64_t line = 0;
    std::int64_t poly = 0;
};

// The same three entities in a DXF drawing, picked as a window around the whole drawing.
struct DrawingSessionBackend {
    DrawingSessionBackend() {
        session.SetDocument(drawing::Document::fromBytes(contract::kDrawing, "contract.dxf"),
                            "contract.dxf");
        session.SetPickProvider(&everything);
    }
    cadlink::CadServer& Server() { return session; }

    cadlink::dxf::RectanglePick everything;
    cadlink::dxf::DrawingSession session;
    std::int64_t text = contract::kTextId;
    std::int64_t line = contract::kLineId;
    std::int64_t poly = contract::kPolyId;
};

} // namespace

namespace contract {
using InProcessBackends = ::testing::Types<FakeCadBackend, DrawingSessionBackend>;
INSTANTIATE_TYPED_TEST_SUITE_P(InProcess, AutomationContract, InProcessBackends);
} // namespace contract
