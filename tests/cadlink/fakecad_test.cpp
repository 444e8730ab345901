// SPDX-License-Identifier: Apache-2.0

// The fake CAD's behaviour that the tests of "取得" and "更新" rely on.

#include "support/fakecad.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using cadlink::AsLine;
using cadlink::AsPoly;
using cadlink::AsText;
using cadlink::CadError;
using cadlink::Point3;
using support::FakeCad;
using support::FakeTextData;

// Each call goes through GetActiveApp, so it throws CadError once the fake has been set not
// running, as the first test shows.
std::shared_ptr<cadlink::CadDoc> drawingOf(FakeCad& cad) {
    return cad.GetActiveApp()->CurrentDrawing();
}

// Running and registered are separate switches. Once not running, GetActiveApp throws. Once
// unregistered, even the running query throws, so a caller must expect CadError from IsCadRunning
// itself.
TEST(FakeCadTest, ServerReportsRegisteredAndRunningState) {
    FakeCad cad;
    EXPECT_TRUE(cad.IsCadRunning());
    EXPECT_NE(cad.GetActiveApp(), nullptr);

    cad.SetRunning(false);
    EXPECT_FALSE(cad.IsCadRunning());
    EXPECT_THROW(cad.GetActiveApp(), CadError);

    cad.SetRegistered(false);
    EXPECT_THROW(cad.IsCadRunning(), CadError);
}

TEST(FakeCadTest, ErasedTextIsGoneForEveryone) {
    FakeCad cad;
    const auto id = cad.AddText(u"A", {1, 2, 0});
    const auto keep = cad.AddText(u"B", {3, 4, 0});
    auto doc = drawingOf(cad);
    auto text = AsText(doc->ObjectById(id));

    // Erasing through the automation wrapper removes the entity from the fake's own lists too.
    // Only the other text's id is left in TextIds.
    text->Erase();
    EXPECT_FALSE(cad.Exists(id));
    EXPECT_EQ(cad.TextIds(), std::vector<std::int64_t>{keep});
    // The wrapper still held for the erased text does not become null. Its reads and a second
    // Erase throw CadError instead.
    EXPECT_THROW(doc->ObjectById(id), CadError);
    EXPECT_THROW(text->TextValue(), CadError);
    EXPECT_THROW(text->Erase(), CadError);
    EXPECT_THROW(doc->ObjectById(0x7777), CadError);
    // The log holds both Erase attempts, though the second one threw, so Calls records failed
    // calls as well as successful ones.
    EXPECT_EQ(cad.Calls("Erase"),
              (std::vector<std::string>{"Erase " + FakeCad::Hex(id), "Erase " + FakeCad::Hex(id)}));
}

TEST(FakeCadTest, DuplicateMakesTextWithFreshIdAndSameContent) {
    FakeCad cad;
    // Fixing the next id makes the source text 0x1A, which is why the expected log line can spell
    // it as "1A". The line added after it takes a later id, and the copy's id must be greater
    // still.
    cad.SetNextId(0x1A);
    const FakeTextData source{u"\u5BF8\u6CD5", 1, {10, 20, 0}, {12, 21, 0}};
    const auto id = cad.AddText(source);
    const auto line = cad.AddLine({0, 0, 0}, {5, 0, 0});
    auto doc = drawingOf(cad);

    // Duplicate returns a plain entity, so the copy is cast again with AsText before its text can
    // be read or set.
    auto copy = AsText(AsText(doc->ObjectById(id))->Duplicate());
    const auto copyId = copy->ObjectId();
    EXPECT_GT(copyId, line);
    EXPECT_EQ(cad.Text(copyId), source);
    EXPECT_EQ(cad.Text(id), source);
    EXPECT_EQ(cad.Calls("Duplicate"),
              std::vector<std::string>{"Duplicate 1A -> " + FakeCad::Hex(copyId)});

    // The copy is a text of its own.
    copy->SetTextValue(u"new");
    // Without Commit the fake's stored value would still be the duplicated one, as the next test
    // shows.
    copy->Commit();
    EXPECT_EQ(cad.Text(copyId).value, u"new");
    EXPECT_EQ(cad.Text(id).value, source.value);
}

TEST(FakeCadTest, SettersAreStagedUntilCommit) {
    FakeCad cad;
    const auto id = cad.AddText(u"old", {1, 1, 0});
    auto text = AsText(drawingOf(cad)->ObjectById(id));

    // The wrapper reads back the staged value at once, while the fake's stored text keeps "old".
    // HasUncommittedChanges reports that gap until Commit.
    text->SetTextValue(u"new");
    EXPECT_EQ(text->TextValue(), u"new");
    EXPECT_EQ(cad.Text(id).value, u"old");
    EXPECT_TRUE(cad.HasUncommittedChanges(id));

    text->Commit();
    EXPECT_EQ(cad.Text(id).value, u"new");
    EXPECT_FALSE(cad.HasUncommittedChanges(id));
}

// A text has one position: setting either point moves both by the same offset.
TEST(FakeCadTest, SettingOnePointMovesBoth) {
    FakeCad cad;
    const auto id = cad.AddText({u"T", 2, {10, 20, 0}, {13, 24, 0}});
    auto text = AsText(drawingOf(cad)->ObjectById(id));

    // Insert (10,20) and align (13,24) are 3,4 apart. Setting align to (100,200) therefore puts
    // insert at (97,196). Setting insert to (0,0) then puts align at (3,4), which is what is
    // stored after Commit.
    text->SetAlignPoint({100, 200, 0});
    EXPECT_EQ(text->AlignPoint(), (Point3{100, 200, 0}));
    EXPECT_EQ(text->InsertPoint(), (Point3{97, 196, 0}));

    text->SetInsertPoint({0, 0, 0});
    text->Commit();
    EXPECT_EQ(cad.Text(id).insertPoint, (Point3{0, 0, 0}));
    EXPECT_EQ(cad.Text(id).alignPoint, (Point3{3, 4, 0}));
}

TEST(FakeCadTest, CastsOnlyToTheEntitysOwnClass) {
    FakeCad cad;
    auto doc = drawingOf(cad);
    auto text = doc->ObjectById(cad.AddText(u"T", {}));
    auto line = doc->ObjectById(cad.AddLine({0, 0, 0}, {1, 1, 0}));
    auto poly = doc->ObjectById(cad.AddPoly({0, 0, 1, 0, 1, 1}, true));
    // AddOther creates an entity whose class is just the given name. It has no As* cast of its
    // own, so it can be read only as a plain entity.
    auto xline = doc->ObjectById(cad.AddOther(u"AcDbXline"));

    EXPECT_EQ(text->ClassName(), u"AcDbText");
    EXPECT_EQ(line->ClassName(), u"AcDbLine");
    EXPECT_EQ(poly->ClassName(), u"AcDbPolyline");
    EXPECT_EQ(xline->ClassName(), u"AcDbXline");
    EXPECT_EQ(AsLine(line)->EndPoint(), (Point3{1, 1, 0}));
    EXPECT_EQ(AsPoly(poly)->Vertices(), (std::vector<double>{0, 0, 1, 0, 1, 1}));
    EXPECT_TRUE(AsPoly(poly)->IsClosed());

    // A cast to the wrong class throws CadError rather than returning null, so callers must check
    // ClassName first.
    EXPECT_THROW(AsText(line), CadError);
    EXPECT_THROW(AsLine(text), CadError);
    EXPECT_THROW(AsPoly(line), CadError);
    EXPECT_THROW(AsText(xline), CadError);
}

TEST(FakeCadTest, InjectedFailuresHitOnlyTheirTarget) {
    FakeCad cad;
    const auto a = cad.AddText(u"A", {});
    const auto b = cad.AddText(u"B", {});
    auto doc = drawingOf(cad);

    // By object id; a failing call is logged and changes nothing.
    cad.FailOn("Erase", a);
    EXPECT_THROW(AsText(doc->ObjectById(a))->Erase(), CadError);
    EXPECT_TRUE(cad.Exists(a));
    AsText(doc->ObjectById(b))->Erase();
    EXPECT_FALSE(cad.Exists(b));
    EXPECT_EQ(cad.Calls("Erase").front(), "Erase " + FakeCad::Hex(a));

    // ObjectById by the id asked for.
    cad.FailOn("ObjectById", a);
    EXPECT_THROW(doc->ObjectById(a), CadError);

    // On the nth call only, counted from when the failure was set.
    cad.ClearFailures();
    // The last argument is the call number. The first DrawingName call passes, the second throws
    // and the third passes again.
    cad.FailOn("DrawingName", 0, 2);
    EXPECT_NO_THROW(doc->DrawingName());
    EXPECT_THROW(doc->DrawingName(), CadError);
    EXPECT_NO_THROW(doc->DrawingName());

    // Duplicate fails without making a copy.
    cad.FailOn("Duplicate");
    EXPECT_THROW(AsText(doc->ObjectById(a))->Duplicate(), CadError);
    // Only a is listed, because b was erased earlier in this test and the refused Duplicate added
    // nothing.
    EXPECT_EQ(cad.TextIds(), std::vector<std::int64_t>{a});

    try {
        cad.FailOn("Regenerate");
        doc->Regenerate(0);
        FAIL() << "Regenerate should have thrown";
    } catch (const CadError& e) {
        // A failing call's CadError carries a non-zero status, so callers can tell it from success
        // by status as well as by the throw.
        EXPECT_NE(e.status(), 0);
    }
}

TEST(FakeCadTest, PickLeavesPresetResultInTheSet) {
    FakeCad cad;
    const auto t = cad.AddText(u"T", {});
    const auto l = cad.AddLine({}, {1, 0, 0});
    const auto gone = cad.AddText(u"G", {});
    // ssOther exists before the pick and must come through untouched. The preset result lists
    // gone, which is erased before the pick runs.
    cad.AddPickSet(u"ssOther", {l});
    cad.SetPickResult({l, gone, t});
    auto doc = drawingOf(cad);
    AsText(doc->ObjectById(gone))->Erase();

    auto sets = doc->PickSets();
    ASSERT_EQ(sets->PickSetCount(), 1);
    EXPECT_EQ(sets->PickSetAt(0)->PickSetName(), u"ssOther");
    // A second set with an existing name is refused with CadError, so callers must delete or reuse
    // a set before adding it again.
    EXPECT_THROW(sets->AddPickSet(u"ssOther"), CadError);

    // The user picks what exists when the pick runs, in the preset order.
    auto set = sets->AddPickSet(u"ssTemp");
    const cadlink::PickFilter filter{{0}, {u"TEXT,*LINE"}};
    // The fake ignores the filter when choosing members and only records it, which LastPickFilter
    // exposes for comparison.
    set->PickOnScreen(filter);
    ASSERT_EQ(set->MemberCount(), 2);
    EXPECT_EQ(set->MemberAt(0)->ClassName(), u"AcDbLine");
    EXPECT_EQ(set->MemberAt(1)->ClassName(), u"AcDbText");
    // Index 2 equals the member count, so MemberAt past the end throws rather than returning null.
    EXPECT_THROW(set->MemberAt(2), CadError);
    ASSERT_TRUE(cad.LastPickFilter().has_value());
    EXPECT_EQ(cad.LastPickFilter()->codes, filter.codes);
    EXPECT_EQ(cad.LastPickFilter()->values, filter.values);
    EXPECT_EQ(cad.PickSetMembers(u"ssTemp"), (std::vector<std::int64_t>{l, t}));

    // ClearMembers comes before DeletePickSet, and the log's last two calls prove that order.
    // Deleting ssTemp leaves ssOther and its single member intact.
    set->ClearMembers();
    set->DeletePickSet();
    EXPECT_EQ(cad.PickSetNames(), std::vector<std::u16string>{u"ssOther"});
    EXPECT_EQ(cad.PickSetMembers(u"ssOther"), std::vector<std::int64_t>{l});
    const std::vector<std::string> tail(cad.CallLog().end() - 2, cad.CallLog().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"ClearMembers", "DeletePickSet"}));
    // The wrapper of a deleted set throws on any further use.
    EXPECT_THROW(set->MemberCount(), CadError);
}

TEST(FakeCadTest, CountsAutomationObjectsUntilReleased) {
    FakeCad cad;
    const auto id = cad.AddText(u"T", {});
    {
        auto app = cad.GetActiveApp();
        auto doc = app->CurrentDrawing();
        auto text = doc->ObjectById(id);
        // App, drawing and text wrapper make three live objects. Leaving the scope releases all
        // three shared pointers, and the count drops back to zero.
        EXPECT_EQ(cad.LiveObjects(), 3u);
    }
    EXPECT_EQ(cad.LiveObjects(), 0u);
}

} // namespace
