// SPDX-License-Identifier: Apache-2.0

// The DXF drawing session as the running CAD, on the example drawing.

#include "cadlink/dxf/drawingsession.h"
#include "drawing/textview.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace cadlink::dxf {
namespace {

std::filesystem::path exampleDrawing() {
    const char* source = std::getenv("VERINOX_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "examples" / "table.dxf";
}

const PickFilter kTableFilter{{0}, {u"TEXT,*LINE"}};

class DrawingSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.Open(exampleDrawing());
        session.SetPickProvider(&everything);
        doc = session.GetActiveApp()->CurrentDrawing();
    }

    // The text entity whose value is `value`, picked from the whole drawing.
    std::shared_ptr<CadText> textValued(const std::u16string& value) {
        auto set = doc->PickSets()->AddPickSet(u"find");
        set->PickOnScreen({{0}, {u"TEXT"}});
        for (std::int32_t i = 0; i < set->MemberCount(); ++i) {
            auto text = AsText(set->MemberAt(i));
            if (text->TextValue() == value) {
                set->DeletePickSet();
                return text;
            }
        }
        set->DeletePickSet();
        return nullptr;
    }

    RectanglePick everything;
    DrawingSession session;
    std::shared_ptr<CadDoc> doc;
};

TEST_F(DrawingSessionTest, RunsOnlyWhileADrawingIsOpen) {
    EXPECT_TRUE(session.IsCadRunning());
    EXPECT_EQ(doc->DrawingName(), u"table.dxf");
    session.Close();
    EXPECT_FALSE(session.IsCadRunning());
    EXPECT_THROW(session.GetActiveApp(), CadError);
    // Objects of the closed drawing fail instead of reaching into freed data.
    EXPECT_THROW(doc->PickSets(), CadError);
}

TEST_F(DrawingSessionTest, PickOnScreenSelectsWhatTheFilterLetsThrough) {
    auto sets = doc->PickSets();
    EXPECT_EQ(sets->PickSetCount(), 0);
    auto set = sets->AddPickSet(u"ssTemp");
    EXPECT_THROW(sets->AddPickSet(u"ssTemp"), CadError);
    set->PickOnScreen(kTableFilter);
    // The frame polyline, 3 column rules, 5 row rules, 24 cell texts and the title; not the
    // circle.
    ASSERT_EQ(set->MemberCount(), 34);
    EXPECT_EQ(set->MemberAt(0)->ClassName(), u"AcDbPolyline");
    EXPECT_EQ(set->MemberAt(1)->ClassName(), u"AcDbLine");
    EXPECT_EQ(set->MemberAt(33)->ClassName(), u"AcDbText");
    EXPECT_THROW(AsText(set->MemberAt(0)), CadError);
    const auto frame = AsPoly(set->MemberAt(0));
    EXPECT_TRUE(frame->IsClosed());
    EXPECT_EQ(frame->Vertices().size(), 8u);
    EXPECT_EQ(sets->PickSetAt(0)->PickSetName(), u"ssTemp");
    set->ClearMembers();
    EXPECT_EQ(set->MemberCount(), 0);
    set->DeletePickSet();
    EXPECT_EQ(sets->PickSetCount(), 0);
    EXPECT_THROW(set->MemberCount(), CadError);
}

TEST_F(DrawingSessionTest, TheMTextOptionWidensATextPickAndOffersMTextsAsTexts) {
    const std::string mtext = "  0\nMTEXT\n  5\n2A\n 10\n1.0\n 20\n2.0\n 71\n9\n"
                              "  1\n{\\fArial;a\\Pb}\n 11\n1.0\n 21\n0.0\n";
    session.SetDocument(
        drawing::Document::fromBytes("  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  5\n29\n 10\n0.0\n"
                                     " 20\n0.0\n  1\nt\n" +
                                         mtext + "  0\nENDSEC\n  0\nEOF\n",
                                     "mtext.dxf"),
        "mtext.dxf");
    doc = session.GetActiveApp()->CurrentDrawing();
    EXPECT_FALSE(session.MTextCells());
    auto set = doc->PickSets()->AddPickSet(u"ssTemp");
    set->PickOnScreen(kTableFilter);
    EXPECT_EQ(set->MemberCount(), 1);
    session.SetMTextCells(true);
    set->PickOnScreen(kTableFilter);
    ASSERT_EQ(set->MemberCount(), 2);

    const auto text = AsText(set->MemberAt(1));
    EXPECT_EQ(text->ClassName(), u"AcDbMText");
    EXPECT_EQ(text->TextValue(), u"a\nb");
    EXPECT_EQ(text->AlignCode(), 14); // bottom right: never placed by an alignment point
    EXPECT_EQ(text->InsertPoint(), (Point3{1.0, 2.0, 0.0}));
    // A copy moved by its one point with new content keeps the wrapping font code.
    const auto copy = AsText(text->Duplicate());
    copy->SetAlignPoint({5.0, 2.0, 0.0});
    copy->SetTextValue(u"c");
    copy->Commit();
    EXPECT_EQ(copy->TextValue(), u"c");
    EXPECT_EQ(copy->InsertPoint(), (Point3{5.0, 2.0, 0.0}));
    EXPECT_EQ(text->TextValue(), u"a\nb");
    const std::string bytes = session.Document().toBytes();
    EXPECT_NE(bytes.find(mtext), std::string::npos);
    EXPECT_NE(bytes.find(" 10\n5.0\n 20\n2.0\n 71\n9\n  1\n{\\fArial;c}\n 11\n1.0\n"),
              std::string::npos)
        << bytes;
}

TEST_F(DrawingSessionTest, PickWithoutAProviderFails) {
    session.SetPickProvider(nullptr);
    auto set = doc->PickSets()->AddPickSet(u"ssTemp");
    EXPECT_THROW(set->PickOnScreen(kTableFilter), CadError);
    EXPECT_EQ(set->MemberCount(), 0);
}

TEST_F(DrawingSessionTest, TextChangesAreStagedUntilCommit) {
    auto text = textValued(u"ナット M8");
    ASSERT_TRUE(text);
    const std::int64_t id = text->ObjectId();
    text->SetTextValue(u"ナット M10");
    EXPECT_EQ(text->TextValue(), u"ナット M10");
    EXPECT_EQ(AsText(doc->ObjectById(id))->TextValue(), u"ナット M8");
    text->Commit();
    EXPECT_EQ(AsText(doc->ObjectById(id))->TextValue(), u"ナット M10");
    EXPECT_TRUE(session.Document().isModified());
}

TEST_F(DrawingSessionTest, ACopyGetsAFreshIdAndMovesByEitherPoint) {
    auto quantity = textValued(u"12"); // right-aligned: placed by its alignment point
    ASSERT_TRUE(quantity);
    EXPECT_EQ(quantity->AlignCode(), 2);
    const std::int64_t seed = session.Document().handleSeed();
    auto copy = AsText(quantity->Duplicate());
    const std::int64_t copyId = copy->ObjectId();
    EXPECT_GE(copyId, seed);
    EXPECT_NE(copyId, quantity->ObjectId());

    const Point3 insert = copy->InsertPoint();
    const Point3 align = copy->AlignPoint();
    copy->SetAlignPoint({align.x + 1, align.y - 8, 0});
    copy->SetTextValue(u"3");
    copy->Commit();
    auto again = AsText(doc->ObjectById(copyId));
    EXPECT_EQ(again->TextValue(), u"3");
    EXPECT_DOUBLE_EQ(again->AlignPoint().y, align.y - 8);
    EXPECT_DOUBLE_EQ(again->InsertPoint().x, insert.x + 1);
    EXPECT_DOUBLE_EQ(again->InsertPoint().y, insert.y - 8);

    again->Erase();
    EXPECT_THROW(doc->ObjectById(copyId), CadError);
    EXPECT_THROW(again->TextValue(), CadError);
}

// The session tells its listener of every edit, however it was made, and of every drawing
// opened or closed: once before the change begins (a listener reading the drawing on other
// threads waits for them then) and once after it is complete, so the listener may read the
// drawing.
TEST_F(DrawingSessionTest, TellsOfEveryEditAndEveryDrawingOpenedOrClosed) {
    std::vector<std::pair<DrawingChange, std::uint64_t>> changes;
    // Each change is told once before it begins (the drawing still as it was) and once after.
    std::vector<std::pair<DrawingChange, std::uint64_t>> before;
    const auto revision = [&] { return session.HasDrawing() ? session.Document().revision() : 0; };
    session.OnChanging = [&](DrawingChange change) {
        EXPECT_EQ(before.size(), changes.size()) << "told twice before one change";
        before.emplace_back(change, revision());
    };
    session.OnChanged = [&](DrawingChange change) {
        ASSERT_EQ(before.size(), changes.size() + 1) << "a change not told before";
        EXPECT_EQ(before.back().first, change);
        if (change == DrawingChange::Edited) {
            EXPECT_NE(before.back().second, revision());
        }
        changes.emplace_back(change, revision());
    };
    auto text = textValued(u"12");
    ASSERT_TRUE(text);
    EXPECT_TRUE(changes.empty()); // reading is no change
    text->SetTextValue(u"13");
    EXPECT_TRUE(changes.empty()); // staged until Commit
    text->Commit();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), std::pair(DrawingChange::Edited, session.Document().revision()));
    auto copy = text->Duplicate();
    const auto id = session.Document().findByHandle(text->ObjectId());
    ASSERT_TRUE(id);
    session.Document().setTextValue(*id, u"x"); // not through automation
    AsText(copy)->Erase();
    EXPECT_EQ(changes.size(), 4u);
    session.Open(exampleDrawing());
    EXPECT_EQ(changes.back().first, DrawingChange::Replaced);
    session.Document().erase(session.Document().modelSpaceEntities().front());
    EXPECT_EQ(changes.back().first, DrawingChange::Edited);
    session.Close();
    EXPECT_EQ(changes.back().first, DrawingChange::Replaced);
    EXPECT_EQ(changes.size(), 7u);
    EXPECT_EQ(before.size(), 7u);
    // An edit refused before it changes anything is not told at all.
    session.Open(exampleDrawing());
    const auto ids = session.Document().modelSpaceEntities();
    const auto line = std::find_if(ids.begin(), ids.end(), [&](drawing::EntityId id) {
        return session.Document().entity(id).typeName() == "LINE";
    });
    ASSERT_NE(line, ids.end());
    EXPECT_THROW(session.Document().setTextValue(*line, u"x"), std::logic_error);
    EXPECT_EQ(before.size(), changes.size());
}

TEST_F(DrawingSessionTest, RegenerateAsksTheWindowToRedraw) {
    int redraws = 0;
    session.OnRegenerate = [&] { ++redraws; };
    doc->Regenerate(0);
    EXPECT_EQ(redraws, 1);
}

} // namespace
} // namespace cadlink::dxf
