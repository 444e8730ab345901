// SPDX-License-Identifier: Apache-2.0

// The automation contract over COM: this process talks to the fake CAD server in another
// process, which holds the contract's drawing, through the COM backend the tools use.

#include "../cadlink/automation_contract.h"
#include "cadlink/com/comautomation.h"
#include "fakecadprocess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct ComBackend {
    ComBackend() {
        std::ofstream(std::filesystem::path(fakecadprocess::exeDir() + L"contract.dxf"),
                      std::ios::binary)
            << contract::kDrawing;
        fakecadprocess::runServerCommand(L"--register");
        cad = std::make_unique<fakecadprocess::FakeCad>(L"", L"contract.dxf");
        EXPECT_TRUE(cad->ready());
    }
    cadlink::CadServer& Server() { return server; }

    // Declared in this order so that the server's objects are released before the apartment
    // ends, and the apartment before the fake CAD is stopped.
    std::unique_ptr<fakecadprocess::FakeCad> cad;
    cadlink::com::ComApartment apartment;
    cadlink::com::ComCadServer server;
    std::int64_t text = contract::kTextId;
    std::int64_t line = contract::kLineId;
    std::int64_t poly = contract::kPolyId;
};

} // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Com, AutomationContract, ::testing::Types<ComBackend>);
} // namespace contract
