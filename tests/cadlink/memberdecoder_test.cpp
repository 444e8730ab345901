// SPDX-License-Identifier: Apache-2.0

// A large pick read with its lines and texts decoded ahead on a second thread gives what the
// same pick read member by member gives, errors included, however it is read and edited.

#include "cadlink/dxf/drawingsession.h"
#include "cadlink/dxf/memberdecoder.h"
#include "cadlink/utf8.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace cadlink::dxf {
namespace {

// Four fixed decimals keep every coordinate short and identical for a given seed, so both reads
// parse the same text.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// Lines and texts placed at random among entities a table pick passes over or reads
// directly, with a few that lack points: a pick of several thousand members.
drawing::Document randomDrawing(unsigned seed, int count) {
    // The seed alone fixes the drawing, so readAll can build the same drawing twice, once per
    // reading mode.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coordinate(-5000, 5000);
    // Kinds 0–2 are full lines, 3–5 full texts, 6–8 texts or lines lacking points, 9 MTEXT, 10
    // polyline and 11 (default) circle.
    std::uniform_int_distribution<int> kind(0, 11);
    const auto at = [&] { return number(coordinate(rng)); };
    std::string entities;
    for (int i = 0; i < count; ++i) {
        char handle[16];
        std::snprintf(handle, sizeof handle, "%X", 0x100 + i);
        // Every fifth entity gets no handle (group 5). Others get 0x100+i in hex, e.g. i=1 gives
        // "101".
        const std::string head = (i % 5 == 0 ? std::string() : "5\n" + std::string(handle) + "\n");
        switch (kind(rng)) {
        case 0:
        case 1:
        case 2:
            // A line gets a z of 1.5 on its first point only when i is a multiple of 3, so some
            // lines keep the default z.
            entities += "0\nLINE\n" + head + "10\n" + at() + "\n20\n" + at() + "\n" +
                        (i % 3 == 0 ? "30\n1.5\n" : "") + "11\n" + at() + "\n21\n" + at() + "\n";
            break;
        case 3:
        case 4:
        case 5:
            // Every fourth text value starts with a DXF \U+ escape, the rest with "T", then the
            // index. Justification groups 72 and 73 cycle through i%3 and i%4.
            entities += "0\nTEXT\n" + head + "10\n" + at() + "\n20\n" + at() + "\n40\n2.5\n1\n" +
                        (i % 4 == 0 ? "\\U+8868 " : "T") + std::to_string(i) + "\n72\n" +
                        std::to_string(i % 3) + "\n11\n" + at() + "\n21\n" + at() + "\n73\n" +
                        std::to_string(i % 4) + "\n";
            break;
        case 6:
            // Kind 6 gives a text with insertion point and height but no value and no second
            // point.
            entities += "0\nTEXT\n" + head + "10\n" + at() + "\n20\n" + at() + "\n40\n1\n";
            break;
        case 7:
            // Kind 7 gives a text with only a huge y coordinate, a value and a justification, and
            // no x or second point.
            entities += "0\nTEXT\n" + head + "20\n1e308\n1\nFAR\n72\n4\n";
            break;
        case 8:
            // Kind 8 gives a line with no first point and only the x and a tiny negative z of its
            // second point.
            entities += "0\nLINE\n" + head + "11\n" + at() + "\n31\n-1e-300\n";
            break;
        case 9:
            // The MTEXT value holds the \P paragraph code, and 71 sets its attachment.
            entities += "0\nMTEXT\n" + head + "10\n" + at() + "\n20\n" + at() +
                        "\n40\n2\n71\n5\n1\nTWO\\PLINES\n";
            break;
        case 10:
            // Polylines and circles fill the drawing. describe() gives only the class name for
            // anything that is not a line or text.
            entities += "0\nLWPOLYLINE\n" + head + "90\n2\n70\n1\n10\n" + at() + "\n20\n" + at() +
                        "\n10\n" + at() + "\n20\n" + at() + "\n";
            break;
        default:
            entities += "0\nCIRCLE\n" + head + "10\n" + at() + "\n20\n" + at() + "\n40\n3\n";
        }
    }
    return drawing::Document::fromBytes(
        "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n", "random.dxf");
}

// %.17g prints enough digits to tell any two different doubles apart, so a decoding difference in
// any coordinate shows in the compared strings.
std::string text(const Point3& p) {
    char out[80];
    std::snprintf(out, sizeof out, "(%.17g %.17g %.17g)", p.x, p.y, p.z);
    return out;
}

// Everything the automation model gives of member k, its errors as they read.
std::string describe(PickSet& set, std::int32_t k) {
    std::string out;
    // Each property is caught separately, so one failing read is recorded as " !message" and the
    // rest are still read. Errors are compared as well as values.
    const auto add = [&](const std::function<std::string()>& value) {
        try {
            out += ' ' + value();
        } catch (const CadError& e) {
            out += std::string(" !") + e.what();
        }
    };
    // This outer catch covers MemberAt, ClassName and the casts, and appends the error after
    // whatever was already written.
    try {
        const auto entity = set.MemberAt(k);
        const std::u16string className = entity->ClassName();
        out = utf8FromUtf16(className);
        if (className == u"AcDbLine") {
            const auto line = AsLine(entity);
            add([&] { return text(line->StartPoint()); });
            add([&] { return text(line->EndPoint()); });
        } else if (className == u"AcDbText" || className == u"AcDbMText") {
            const auto t = AsText(entity);
            add([&] { return std::to_string(t->AlignCode()); });
            add([&] { return text(t->InsertPoint()); });
            add([&] { return text(t->AlignPoint()); });
            add([&] { return std::to_string(t->ObjectId()); });
            add([&] { return utf8FromUtf16(t->TextValue()); });
            add([&] { return text(t->InsertPoint()); }); // asked twice, as an update does
        }
    } catch (const CadError& e) {
        out += std::string(" !") + e.what();
    }
    return out;
}

// A named read order plus an optional hook. readAll calls the hook before each step, with the same
// arguments in both reading modes.
struct ReadCase {
    const char* name;
    // The member indexes read, in the order read.
    std::vector<std::int32_t> order;
    // Called before member order[step] is read: edits, closes, reads elsewhere.
    std::function<void(DrawingSession&, PickSet&, std::size_t step)> before;
};

// A random drawing open in a session, with every line and text of it (MTEXT too) picked.
struct PickedDrawing {
    // The two sessions readAll compares differ only in the decode-ahead flag. Document, provider
    // and settings are in place before the pick set is made and picked.
    PickedDrawing(unsigned seed, int count, bool decodeAhead) {
        session.SetDocument(randomDrawing(seed, count), "random.dxf");
        session.SetPickProvider(&everything);
        session.SetMTextCells(true);
        session.SetDecodesAhead(decodeAhead);
        set = session.GetActiveApp()->CurrentDrawing()->PickSets()->AddPickSet(u"t");
        set->PickOnScreen({{0}, {u"TEXT,*LINE"}});
    }

    // Declared before session, so it is built before the session that holds a pointer to it and
    // destroyed after it.
    RectanglePick everything;
    DrawingSession session;
    std::shared_ptr<PickSet> set;
};

// Each call builds a fresh drawing and session, so edits or a close in one run cannot reach the
// other.
std::vector<std::string> readAll(bool decodeAhead, const ReadCase& c, unsigned seed, int count) {
    PickedDrawing picked(seed, count, decodeAhead);
    std::vector<std::string> read;
    for (std::size_t step = 0; step < c.order.size(); ++step) {
        if (c.before) {
            c.before(picked.session, *picked.set, step);
        }
        read.push_back(describe(*picked.set, c.order[step]));
    }
    return read;
}

// The indexes 0 to n-1 in order, e.g. upTo(3) gives {0, 1, 2}.
std::vector<std::int32_t> upTo(std::int32_t n) {
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

TEST(DecodeAhead, GivesWhatReadingEachMemberGives) {
    constexpr int kEntities = 12000;
    // The count comes from a direct-read drawing with the same seed. It must span more than six
    // decoder blocks so the reads cross many of them.
    const std::int32_t members = PickedDrawing(5, kEntities, false).set->MemberCount();
    ASSERT_GT(members, static_cast<std::int32_t>(6 * MemberDecoder::kBlock));

    std::vector<std::int32_t> shuffled = upTo(members);
    // A fixed shuffle seed gives both readers the same order.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    std::vector<std::int32_t> backAndForth = upTo(3000);
    // After reading 0–2999 in order, the reader goes back to 100–199.
    for (std::int32_t i = 100; i < 200; ++i) {
        backAndForth.push_back(i); // blocks already let go
    }
    // From the last member down to 6000 in steps of 7, e.g. members-1, members-8, and so on.
    for (std::int32_t i = members - 1; i >= 6000; i -= 7) {
        backAndForth.push_back(i); // far ahead, then backwards
    }

    const ReadCase cases[] = {
        {"in order", upTo(members), nullptr},
        {"shuffled", shuffled, nullptr},
        {"back and forth", backAndForth, nullptr},
        {"edited while read", upTo(members),
         [](DrawingSession& session, PickSet& set, std::size_t step) {
             // Step 1500 edits members 1600–1699, which lie ahead of the reader.
             if (step == 1500) {
                 // Members ahead of the reader change, through automation and directly.
                 for (std::int32_t k = 1600; k < 1700; ++k) {
                     if (set.MemberAt(k)->ClassName() == u"AcDbText") {
                         const auto t = AsText(set.MemberAt(k));
                         t->SetTextValue(u"edited");
                         t->Commit();
                         t->AlignPoint(); // read again after the edit
                         EXPECT_EQ(t->TextValue(), u"edited") << k;
                         // The move and its commit may throw for some texts. Both runs must throw
                         // or pass alike, and the error is swallowed so the loop goes on.
                         try {
                             t->SetInsertPoint({1, 2, 3});
                             t->Commit();
                         } catch (const CadError&) {
                             // a text without an insertion point cannot move
                         }
                     }
                 }
                 // Duplicating member 1501 adds an entity to the drawing in the middle of the
                 // read.
                 AsText(set.MemberAt(1501))->Duplicate();
             } else if (step == 2500) {
                 // Step 2500 erases through the document itself, not through automation: every
                 // model-space entity whose id is a multiple of 9.
                 drawing::Document& d = session.Document();
                 for (const drawing::EntityId id : d.modelSpaceEntities()) {
                     if (id % 9 == 0) {
                         d.erase(id);
                     }
                 }
             }
         }},
        {"closed while read", upTo(members),
         [](DrawingSession& session, PickSet&, std::size_t step) {
             // Closing at step 2100 makes all later reads fail. Their error texts must still match
             // between the two modes.
             if (step == 2100) {
                 session.Close();
             }
         }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> direct = readAll(false, c, 5, kEntities);
        const std::vector<std::string> ahead = readAll(true, c, 5, kEntities);
        ASSERT_EQ(direct.size(), ahead.size());
        for (std::size_t i = 0; i < direct.size(); ++i) {
            // The first differing step stops the case and names both the step and the member index
            // read there.
            ASSERT_EQ(direct[i], ahead[i]) << "step " << i << ", member " << c.order[i];
        }
    }
}

// Read in order, every line and text comes decoded; a block already passed does not.
TEST(DecodeAhead, DecodesAheadOfAReaderInOrder) {
    const drawing::Document document = randomDrawing(9, 8000);
    const std::vector<drawing::EntityId> members = document.modelSpaceEntities();
    // The decoder is used on its own here, over every model-space entity, with no session or pick
    // set.
    MemberDecoder decoder(document, members);
    std::size_t decoded = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Read in order, each index must already be decoded. Its kind must equal that of decoding
        // the same member alone.
        const DecodedMember* ahead = decoder.at(i);
        ASSERT_NE(ahead, nullptr) << i;
        DecodedMember alone;
        MemberDecoder::decode(document, members[i], alone);
        ASSERT_EQ(ahead->kind, alone.kind) << i;
        decoded += ahead->kind != DecodedMember::Kind::None ? 1 : 0;
    }
    // Most kinds written are lines or texts, so well over a third of the members should decode as
    // something other than None.
    EXPECT_GT(decoded, members.size() / 3);
    // After the full read, the first block has been let go, and an index past the end gives null
    // as well.
    EXPECT_EQ(decoder.at(0), nullptr);
    EXPECT_EQ(decoder.at(members.size()), nullptr);
}

} // namespace
} // namespace cadlink::dxf
