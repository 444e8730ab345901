// SPDX-License-Identifier: Apache-2.0

#pragma once

// What every implementation of the CAD automation interface promises the acquisition and the
// update, as one typed test suite. An implementation's test instantiates it with a backend:
//
//   struct Backend {
//       // A drawing (the running CAD's current one) holding the text "A-1" at (2, -8, 0) with
//       // alignment code 0, the line (0, 0, 0)-(30, 0, 0) and the closed lightweight polyline
//       // (0, 0) (60, 0) (60, -30) (0, -30), the three of them picked by the user when asked.
//       Backend();
//       cadlink::CadServer& Server();
//       std::int64_t text, line, poly; // their object ids
//   };
//
// The COM backend runs it under Wine against the fake CAD server, the others in process.

#include "cadlink/automation.h"
#include "cadlink/caderror.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace contract {

// The contract's drawing as a DXF file, for the backends that read one (handles 10, 11, 12).
inline constexpr char kDrawing[] = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n"
                                   "9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
                                   "0\nSECTION\n2\nENTITIES\n"
                                   "0\nTEXT\n5\n10\n8\n0\n10\n2.0\n20\n-8.0\n30\n0.0\n"
                                   "40\n2.5\n1\nA-1\n"
                                   "0\nLINE\n5\n11\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n"
                                   "11\n30.0\n21\n0.0\n31\n0.0\n"
                                   "0\nLWPOLYLINE\n5\n12\n8\n0\n90\n4\n70\n1\n"
                                   "10\n0.0\n20\n0.0\n10\n60.0\n20\n0.0\n"
                                   "10\n60.0\n20\n-30.0\n10\n0.0\n20\n-30.0\n"
                                   "0\nENDSEC\n0\nEOF\n";
inline constexpr std::int64_t kTextId = 0x10;
inline constexpr std::int64_t kLineId = 0x11;
inline constexpr std::int64_t kPolyId = 0x12;

template <typename Backend>
class AutomationContract : public ::testing::Test {
protected:
    std::shared_ptr<cadlink::CadDoc> Doc() {
        return m_backend.Server().GetActiveApp()->CurrentDrawing();
    }
    Backend m_backend;
};

TYPED_TEST_SUITE_P(AutomationContract);

TYPED_TEST_P(AutomationContract, TheRunningCadHasACurrentDrawing) {
    ASSERT_TRUE(this->m_backend.Server().IsCadRunning());
    EXPECT_FALSE(this->Doc()->DrawingName().empty());
}

TYPED_TEST_P(AutomationContract, SelectionSetsAreNamedAddedOnceAndDeleted) {
    const auto sets = this->Doc()->PickSets();
    const std::int32_t before = sets->PickSetCount();
    const auto set = sets->AddPickSet(u"ssTemp");
    EXPECT_EQ(sets->PickSetCount(), before + 1);
    EXPECT_EQ(sets->PickSetAt(before)->PickSetName(), u"ssTemp");
    EXPECT_THROW((void)sets->AddPickSet(u"ssTemp"), cadlink::CadError);
    set->DeletePickSet();
    EXPECT_EQ(sets->PickSetCount(), before);
}

TYPED_TEST_P(AutomationContract, APickHoldsThePickedEntitiesAsTheirClasses) {
    const auto set = this->Doc()->PickSets()->AddPickSet(u"ssTemp");
    set->PickOnScreen({{0}, {u"TEXT,*LINE"}});
    ASSERT_EQ(set->MemberCount(), 3);
    std::set<std::u16string> classes;
    for (std::int32_t i = 0; i < 3; ++i) {
        classes.insert(set->MemberAt(i)->ClassName());
    }
    EXPECT_EQ(classes, (std::set<std::u16string>{u"AcDbText", u"AcDbLine", u"AcDbPolyline"}));

    const auto line = cadlink::AsLine(this->Doc()->ObjectById(this->m_backend.line));
    EXPECT_EQ(line->StartPoint(), (cadlink::Point3{0, 0, 0}));
    EXPECT_EQ(line->EndPoint(), (cadlink::Point3{30, 0, 0}));
    const auto poly = cadlink::AsPoly(this->Doc()->ObjectById(this->m_backend.poly));
    EXPECT_EQ(poly->Vertices(), (std::vector<double>{0, 0, 60, 0, 60, -30, 0, -30}));
    EXPECT_TRUE(poly->IsClosed());
    // Viewed as a class it is not, an entity fails: at the cast, or (COM, which asks for the
    // interface on first use) when used.
    EXPECT_THROW(
        {
            const auto notAText = cadlink::AsText(this->Doc()->ObjectById(this->m_backend.line));
            (void)notAText->TextValue();
        },
        cadlink::CadError);

    set->ClearMembers();
    EXPECT_EQ(set->MemberCount(), 0);
    set->DeletePickSet();
}

TYPED_TEST_P(AutomationContract, ATextIsReadAndItsNewValueCommitted) {
    const std::int64_t id = this->m_backend.text;
    const auto text = cadlink::AsText(this->Doc()->ObjectById(id));
    EXPECT_EQ(text->ObjectId(), id);
    EXPECT_EQ(text->TextValue(), u"A-1");
    EXPECT_EQ(text->AlignCode(), 0);
    EXPECT_EQ(text->InsertPoint(), (cadlink::Point3{2, -8, 0}));
    text->SetTextValue(u"B-2");
    text->Commit();
    EXPECT_EQ(cadlink::AsText(this->Doc()->ObjectById(id))->TextValue(), u"B-2");
}

TYPED_TEST_P(AutomationContract, ACopyHasAFreshIdMovesAndIsErased) {
    const auto text = cadlink::AsText(this->Doc()->ObjectById(this->m_backend.text));
    const auto copy = cadlink::AsText(text->Duplicate());
    const std::int64_t copyId = copy->ObjectId();
    EXPECT_NE(copyId, this->m_backend.text);
    EXPECT_EQ(copy->TextValue(), u"A-1");
    copy->SetInsertPoint({5, -18, 0});
    copy->Commit();
    const auto moved = cadlink::AsText(this->Doc()->ObjectById(copyId));
    EXPECT_EQ(moved->InsertPoint(), (cadlink::Point3{5, -18, 0}));
    EXPECT_EQ(text->InsertPoint(), (cadlink::Point3{2, -8, 0}));
    moved->Erase();
    EXPECT_THROW((void)this->Doc()->ObjectById(copyId), cadlink::CadError);
    EXPECT_EQ(cadlink::AsText(this->Doc()->ObjectById(this->m_backend.text))->TextValue(), u"A-1");
}

REGISTER_TYPED_TEST_SUITE_P(AutomationContract, TheRunningCadHasACurrentDrawing,
                            SelectionSetsAreNamedAddedOnceAndDeleted,
                            APickHoldsThePickedEntitiesAsTheirClasses,
                            ATextIsReadAndItsNewValueCommitted, ACopyHasAFreshIdMovesAndIsErased);

} // namespace contract
