// SPDX-License-Identifier: Apache-2.0

// The DXF drawing session as the running CAD, on the example drawing.

#include "cadlink/dxf/drawingsession.h"
#include "drawing/mtextview.h"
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

// A multi-line text counts at a point just inside its box: half a height in from its
// insertion point, away from the edges its attachment point is on.
TEST_F(DrawingSessionTest, AMultiLineTextCountsJustInsideItsBox) {
    const struct {
        const char* groups;
        Point3 counted;
    } cases[] = {
        {" 71\n1\n", {11, 9, 0}},                           // top left
        {" 71\n9\n", {9, 11, 0}},                           // bottom right
        {" 71\n5\n", {10, 10, 0}},                          // middle centre
        {" 71\n1\n 50\n1.5707963267948966\n", {11, 11, 0}}, // top left, turned a quarter
    };
    for (const auto& c : cases) {
        session.SetDocument(drawing::Document::fromBytes(
                                std::string("  0\nSECTION\n  2\nENTITIES\n  0\nMTEXT\n  5\n2A\n"
                                            " 10\n10\n 20\n10\n 40\n2\n") +
                                    c.groups + "  1\nx\n  0\nENDSEC\n  0\nEOF\n",
                                "mtext.dxf"),
                            "mtext.dxf");
        const auto text = AsText(session.GetActiveApp()->CurrentDrawing()->ObjectById(0x2A));
        const Point3 p = text->InsertPoint();
        EXPECT_NEAR(p.x, c.counted.x, 1e-9) << c.groups;
        EXPECT_NEAR(p.y, c.counted.y, 1e-9) << c.groups;
        // Moved by that point, the text moves its own insertion point as far.
        text->SetInsertPoint({p.x + 5, p.y, 0});
        text->Commit();
        EXPECT_NEAR(drawing::MTextView(session.Document().entity(0)).insertionPoint().x, 15, 1e-9);
    }
}

// A text placed by its alignment point whose stored group 10 means nothing is reported where a
// CAD puts it, and a move shifts both stored points by the move, not group 10 to the point
// reported. A copy with a longer value moved as far keeps its alignment point as far from its
// source's: a column of centred texts stays centred.
TEST_F(DrawingSessionTest, AStaleInsertionPointIsReportedFromGroup11AndMovesByTheOffset) {
    session.SetDocument(
        drawing::Document::fromBytes("  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  5\n2B\n"
                                     " 10\n0.0\n 20\n0.0\n 40\n2.0\n  1\nA\n 72\n1\n"
                                     " 11\n10.0\n 21\n500.0\n 73\n3\n"
                                     "  0\nENDSEC\n  0\nEOF\n",
                                     "stale.dxf"),
        "stale.dxf");
    const auto text = AsText(session.GetActiveApp()->CurrentDrawing()->ObjectById(0x2B));
    EXPECT_EQ(text->AlignCode(), 7); // top centre
    const Point3 reported = text->InsertPoint();
    EXPECT_NEAR(reported.x, 9.3, 1e-9); // half of "A", 0.7 heights wide, left of group 11
    EXPECT_NEAR(reported.y, 498.0, 1e-9);
    text->SetInsertPoint({reported.x + 10, reported.y, 0.0});
    text->Commit();
    const drawing::TextView stored(session.Document().entity(0));
    EXPECT_EQ(stored.insertionPoint(), (Point3{10.0, 0.0, 0.0}));
    EXPECT_EQ(stored.alignmentPoint(), (Point3{20.0, 500.0, 0.0}));

    const auto copy = AsText(text->Duplicate());
    copy->SetTextValue(u"A much longer value");
    const Point3 from = copy->InsertPoint();
    copy->SetInsertPoint({from.x, from.y - 10, 0.0});
    copy->Commit();
    const drawing::TextView moved(session.Document().entity(1));
    EXPECT_EQ(moved.alignmentPoint(), (Point3{20.0, 490.0, 0.0}));
}

// With the block option a picked reference offers what it shows, placed as it shows it: its
// block's line and text, then its attribute (a text). A definition's text changes where the
// block is shown once; where it is shown twice the change is refused with the reason the
// user is told. An emptied attribute stays, empty; a copy of a block's text is a text of the
// reference's space standing where the reference shows the text.
TEST_F(DrawingSessionTest, BlockReferencesOfferWhatTheyShow) {
    session.SetDocument(drawing::Document::fromBytes(
                            "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
                            "0\nSECTION\n2\nBLOCKS\n"
                            "0\nBLOCK\n5\n10\n2\nTB\n10\n0\n20\n0\n"
                            "0\nLINE\n5\n11\n10\n0\n20\n0\n11\n10\n21\n0\n"
                            "0\nTEXT\n5\n12\n10\n1\n20\n1\n40\n1\n1\nlabel\n0\nENDBLK\n5\n13\n"
                            "0\nBLOCK\n5\n14\n2\nTWICE\n10\n0\n20\n0\n"
                            "0\nTEXT\n5\n15\n10\n0\n20\n0\n40\n1\n1\nshared\n0\nENDBLK\n5\n16\n"
                            "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                            "0\nINSERT\n5\n20\n66\n1\n2\nTB\n10\n100\n20\n50\n41\n2\n42\n2\n"
                            "0\nATTRIB\n5\n21\n10\n103\n20\n55\n40\n2\n1\nA-1\n2\nNO\n70\n0\n"
                            "0\nSEQEND\n5\n22\n"
                            "0\nINSERT\n5\n23\n2\nTWICE\n10\n0\n20\n0\n"
                            "0\nINSERT\n5\n24\n2\nTWICE\n10\n0\n20\n20\n"
                            "0\nENDSEC\n0\nEOF\n",
                            "blocks.dxf"),
                        "blocks.dxf");
    doc = session.GetActiveApp()->CurrentDrawing();
    auto set = doc->PickSets()->AddPickSet(u"ssTemp");
    set->PickOnScreen(kTableFilter);
    EXPECT_EQ(set->MemberCount(), 0); // references are not read without the option
    session.SetBlocks(true);
    set->PickOnScreen(kTableFilter);
    ASSERT_EQ(set->MemberCount(), 5);
    const auto line = AsLine(set->MemberAt(0));
    EXPECT_EQ(line->StartPoint(), (Point3{100, 50, 0}));
    EXPECT_EQ(line->EndPoint(), (Point3{120, 50, 0}));
    const auto label = AsText(set->MemberAt(1));
    EXPECT_EQ(label->InsertPoint(), (Point3{102, 52, 0}));
    const auto attribute = AsText(set->MemberAt(2));
    EXPECT_EQ(attribute->ClassName(), u"AcDbText");
    EXPECT_EQ(attribute->TextValue(), u"A-1");
    const auto shared = AsText(set->MemberAt(4));
    EXPECT_EQ(shared->InsertPoint(), (Point3{0, 20, 0}));
    EXPECT_EQ(AsText(doc->ObjectById(label->ObjectId()))->TextValue(), u"label");

    label->SetTextValue(u"title");
    label->Commit();
    shared->SetTextValue(u"mine");
    try {
        shared->Commit();
        ADD_FAILURE() << "a text of a block shown twice was changed";
    } catch (const CadRefusal& refusal) {
        EXPECT_EQ(refusal.reason(), u"ブロック「TWICE」は図面で 2 回使われているため変更しません.");
    }
    attribute->Erase();
    EXPECT_EQ(attribute->TextValue(), u"");

    const auto copy = AsText(label->Duplicate());
    EXPECT_EQ(copy->InsertPoint(), (Point3{102, 52, 0}));
    copy->SetInsertPoint({102, 40, 0});
    copy->Commit();
    const std::string bytes = session.Document().toBytes();
    EXPECT_NE(bytes.find("0\nTEXT\n5\n12\n10\n1\n20\n1\n40\n1\n1\ntitle\n"), std::string::npos);
    EXPECT_NE(bytes.find("1\nshared\n"), std::string::npos);
    EXPECT_NE(bytes.find("0\nATTRIB\n5\n21\n10\n103\n20\n55\n40\n2\n1\n\n2\nNO\n"),
              std::string::npos);
    // The copy follows the reference with its attributes, in model space, twice as high.
    EXPECT_NE(bytes.find("0\nSEQEND\n5\n22\n0\nTEXT\n5\n100\n10\n102.0\n20\n40.0\n40\n2.0\n"),
              std::string::npos)
        << bytes;
}

// A table whose texts all stand turned a quarter, its lines along and across them, is offered
// upright: rows and columns as the user sees them with the sheet turned.
TEST_F(DrawingSessionTest, ATurnedTableIsOfferedUpright) {
    session.SetDocument(drawing::Document::fromBytes(
                            "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nTB\n10\n0\n20\n0\n"
                            "0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n"
                            "0\nLINE\n10\n0\n20\n0\n11\n0\n21\n5\n"
                            "0\nTEXT\n10\n1\n20\n1\n40\n1\n1\nlabel\n0\nENDBLK\n0\nENDSEC\n"
                            "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nTB\n10\n100\n20\n50\n50\n90\n"
                            "0\nENDSEC\n0\nEOF\n",
                            "turned.dxf"),
                        "turned.dxf");
    doc = session.GetActiveApp()->CurrentDrawing();
    session.SetBlocks(true);
    auto set = doc->PickSets()->AddPickSet(u"ssTemp");
    set->PickOnScreen(kTableFilter);
    ASSERT_EQ(set->MemberCount(), 3);
    // Upright, the line along the text runs left to right again: the drawing's (100, 50) to
    // (100, 60) is reported as (50, -100) to (60, -100).
    const auto along = AsLine(set->MemberAt(0));
    EXPECT_NEAR(along->StartPoint().x, 50, 1e-9);
    EXPECT_NEAR(along->EndPoint().x, 60, 1e-9);
    EXPECT_NEAR(along->EndPoint().y, -100, 1e-9);
    const auto text = AsText(set->MemberAt(2));
    const Point3 at = text->InsertPoint();
    EXPECT_NEAR(at.x, 51, 1e-9);
    EXPECT_NEAR(at.y, -99, 1e-9);
    // Moved right in the upright frame, the copy moves up the drawing.
    const auto copy = AsText(text->Duplicate());
    copy->SetInsertPoint({at.x + 4, at.y, 0});
    copy->Commit();
    const drawing::TextView stored(session.Document().entity(session.Document().entityCount() - 1));
    EXPECT_NEAR(stored.insertionPoint().x, 99, 1e-9);
    EXPECT_NEAR(stored.insertionPoint().y, 55, 1e-9);
    EXPECT_NEAR(stored.rotation(), 90, 1e-9);
    session.SetBlocks(false);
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
