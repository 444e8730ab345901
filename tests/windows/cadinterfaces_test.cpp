// SPDX-License-Identifier: Apache-2.0

// The automation interfaces are called by slot: every operation must sit at the slot number the
// CAD's object model gives it, counted from the start of the interface table.

#include "cadlink/com/cadinterfaces.h"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <type_traits>

namespace {

using namespace cadlink::com;

// The slot of a virtual member function. Under the Itanium C++ ABI, which mingw-w64's g++
// follows, a pointer to a virtual member holds 1 + the byte offset of its table entry.
template <typename F>
std::ptrdiff_t slotOf(F member) {
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof words);
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// AppWindow hands over a 64-bit handle, also to a process whose pointers are 32 bits wide.
static_assert(std::is_same_v<decltype(&ICadApp::get_AppWindow),
                             HRESULT (STDMETHODCALLTYPE ICadApp::*)(LONGLONG*)>);
static_assert(sizeof(LONGLONG) == 8);

TEST(CadInterfaces, EveryOperationSitsAtItsSlot) {
    EXPECT_EQ(slotOf(&IDispatch::Invoke), 6);
    EXPECT_EQ(slotOf(&ICadApp::get_CurrentDrawing), 12);
    EXPECT_EQ(slotOf(&ICadApp::get_AppWindow), 53);
    EXPECT_EQ(slotOf(&ICadDoc::ObjectById), 28);
    EXPECT_EQ(slotOf(&ICadDoc::get_PickSets), 54);
    EXPECT_EQ(slotOf(&ICadDoc::get_DrawingName), 56);
    EXPECT_EQ(slotOf(&ICadDoc::Regenerate), 78);
    EXPECT_EQ(slotOf(&IPickSetList::PickSetAt), 7);
    EXPECT_EQ(slotOf(&IPickSetList::get_PickSetCount), 8);
    EXPECT_EQ(slotOf(&IPickSetList::AddPickSet), 11);
    EXPECT_EQ(slotOf(&IPickSet::MemberAt), 7);
    EXPECT_EQ(slotOf(&IPickSet::get_MemberCount), 8);
    EXPECT_EQ(slotOf(&IPickSet::get_PickSetName), 10);
    EXPECT_EQ(slotOf(&IPickSet::ClearMembers), 17);
    EXPECT_EQ(slotOf(&IPickSet::PickOnScreen), 21);
    EXPECT_EQ(slotOf(&IPickSet::DeletePickSet), 22);
    EXPECT_EQ(slotOf(&ICadEntity::get_ClassName), 55);
    EXPECT_EQ(slotOf(&ICadText::Erase), 11);
    EXPECT_EQ(slotOf(&ICadText::get_ObjectId), 12);
    EXPECT_EQ(slotOf(&ICadText::Duplicate), 35);
    EXPECT_EQ(slotOf(&ICadText::Commit), 43);
    EXPECT_EQ(slotOf(&ICadText::get_TextValue), 59);
    EXPECT_EQ(slotOf(&ICadText::put_TextValue), 60);
    EXPECT_EQ(slotOf(&ICadText::get_AlignCode), 63);
    EXPECT_EQ(slotOf(&ICadText::get_InsertPoint), 77);
    EXPECT_EQ(slotOf(&ICadText::put_InsertPoint), 78);
    EXPECT_EQ(slotOf(&ICadText::get_AlignPoint), 79);
    EXPECT_EQ(slotOf(&ICadText::put_AlignPoint), 80);
    EXPECT_EQ(slotOf(&ICadLine::get_StartPoint), 59);
    EXPECT_EQ(slotOf(&ICadLine::get_EndPoint), 61);
    EXPECT_EQ(slotOf(&ICadPoly::get_Vertices), 59);
    EXPECT_EQ(slotOf(&ICadPoly::get_IsClosed), 79);
}

} // namespace
