// SPDX-License-Identifier: Apache-2.0

#include "documentfuzzcheck.h"

#include "drawing/document.h"
#include "drawing/documentindexer.h"
#include "drawing/dxferror.h"
#include "drawing/lineview.h"
#include "drawing/mtextview.h"
#include "drawing/pick.h"
#include "drawing/polylineview.h"
#include "drawing/textview.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace drawing::testing {

namespace {

// Prints the reason to stderr and aborts rather than throwing, so no caller's catch can swallow
// it; libFuzzer reports the abort as a crash and a gtest run of the same check dies.
[[noreturn]] void failCheck(const char* what) {
    std::fprintf(stderr, "document fuzz check failed: %s\n", what);
    std::abort();
}

// Only DxfError counts as a refusal and gives false; any other exception escapes to the fuzzer as
// a fault, which is how refused input is told from a broken reader.
template <class Action>
bool tolerant(Action action) {
    try {
        action();
        return true;
    } catch (const DxfError&) {
        return false;
    }
}

// Coordinates are compared exactly, not within a tolerance, because both routes parse the same
// bytes and must give the same doubles.
bool samePoint(const Point3& a, const Point3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Positions are compared rather than values, so both reads must have found the very same pair in
// the bytes; two empty optionals also match.
bool samePair(const std::optional<Pair>& a, const std::optional<Pair>& b) {
    return a.has_value() == b.has_value() && (!a || (a->begin == b->begin && a->end == b->end));
}

// The one-pass reads a harvest uses give what the single reads give, and fail where one of
// those fails; the type a document notes is the type the bytes hold.
void compareOnePassReads(const EntityView& entity) {
    // Rebuilt from bytes, line, file name and codec alone, so its typeName comes from the bytes
    // and not from the type the document noted while indexing.
    const EntityView unnoted(entity.bytes(), entity.firstLine(), entity.fileName(), entity.codec());
    if (unnoted.typeName() != entity.typeName()) {
        failCheck("the noted type differs from the type read");
    }
    if (entity.typeName() == "LINE") {
        const LineView line(entity);
        const std::optional<LineView::Segment> segment = line.segment();
        std::optional<Point3> start;
        std::optional<Point3> end;
        // Each single read is tried on its own, so a failing start point does not hide whether the
        // end point reads.
        tolerant([&] { start = line.startPoint(); });
        tolerant([&] { end = line.endPoint(); });
        // The segment must exist exactly when both single reads succeed; a LINE whose end point
        // does not read must also give no segment.
        if (segment.has_value() != (start && end)) {
            failCheck("a line's one-pass read fails where the single reads do not, or not");
        }
        if (segment && (!samePoint(segment->start, *start) || !samePoint(segment->end, *end))) {
            failCheck("a line's one-pass read differs from its single reads");
        }
    } else if (entity.typeName() == "TEXT") {
        const TextView text(entity);
        std::optional<TextView::Fields> fields;
        // Only when fields() reads are its handle (group 5) and value (group 1) compared with
        // find() on the same codes; a refused fields() ends the comparison.
        if (tolerant([&] { fields = text.fields(); })) {
            if (!samePair(fields->handle, text.find(5)) || !samePair(fields->value, text.find(1))) {
                failCheck("a text's one-pass read finds other pairs than find()");
            }
        }
    }
}

// Calls every reader the entity's view type has and drops the results; a DxfError from any of them
// propagates to the caller's tolerant(), while a mismatch in compareOnePassReads aborts before the
// other reads run.
void readEntity(const EntityView& entity) {
    compareOnePassReads(entity);
    (void)entity.className();
    (void)entity.handle();
    const std::string_view type = entity.typeName();
    if (type == "TEXT") {
        const TextView text(entity);
        (void)text.value();
        (void)text.insertionPoint();
        (void)text.alignmentPoint();
        (void)text.alignCode();
        (void)text.positionPoint();
    } else if (type == "MTEXT") {
        const MTextView text(entity);
        // Read once and reused below, where the rewrite with a fixed text only has to finish or
        // fail with DxfError.
        const std::u16string raw = text.rawValue();
        (void)text.plainText();
        (void)mtextRewrite(raw, u"x\ny");
        (void)text.insertionPoint();
        (void)text.attachment();
    } else if (type == "LINE") {
        (void)LineView(entity).startPoint();
        (void)LineView(entity).endPoint();
    } else if (type == "LWPOLYLINE") {
        (void)PolylineView(entity).vertices();
        (void)PolylineView(entity).isClosed();
    }
}

// A drawing read, or the message refusing it.
struct Reading {
    // Holds the document when the bytes read; stays empty when fromBytes threw DxfError.
    std::optional<Document> document;
    // Empty on success, so two successful readings compare equal in splitIndexDifference.
    std::string error;
};

Reading readDocument(std::string_view bytes, std::size_t twoThreadsFrom) {
    // The threshold goes back to its default however the reading ends.
    struct Threshold {
        // The destructor resets the threshold to 0 even when fromBytes throws something other than
        // DxfError, so later readings, checkDocumentInput's own among them, are not left split;
        // copying is deleted so no second object resets it.
        explicit Threshold(std::size_t bytes) { indexWithTwoThreadsFrom(bytes); }
        ~Threshold() { indexWithTwoThreadsFrom(0); }
        Threshold(const Threshold&) = delete;
        Threshold& operator=(const Threshold&) = delete;
    } threshold(twoThreadsFrom);
    Reading reading;
    try {
        reading.document.emplace(Document::fromBytes(std::string(bytes), "fuzz.dxf"));
    } catch (const DxfError& error) {
        reading.error = error.what();
    }
    return reading;
}

std::string entityText(const Document& document, EntityId id) {
    const EntityView entity = document.entity(id);
    return std::string(entity.typeName()) + " line " + std::to_string(entity.firstLine()) +
           (document.isModelSpace(id) ? " model " : " paper ") +
           std::to_string(entity.bytes().size()) + " bytes: " + std::string(entity.bytes());
}

// The entity's handle and the entity that handle finds, or why the handle does not read.
std::string handleOf(const Document& document, EntityId id) {
    try {
        const std::int64_t handle = document.entity(id).handle();
        const std::optional<EntityId> found = document.findByHandle(handle);
        return std::to_string(handle) + " finds " + (found ? std::to_string(*found) : "none");
    } catch (const DxfError& error) {
        return error.what();
    }
}

} // namespace

std::string splitIndexDifference(std::string_view bytes) {
    // The first reading resets the threshold to 0 for one thread; the second sets it to 1 byte, so
    // the index is split even for the tiny inputs a fuzzer makes.
    Reading one = readDocument(bytes, 0);
    Reading two = readDocument(bytes, 1);
    // Equal errors mean both read or both refused alike; since an empty error means a document
    // exists, one.document and two.document are then both set or both empty.
    if (one.error != two.error) {
        return "refused by one thread with \"" + one.error + "\", by two with \"" + two.error +
               "\"";
    }
    if (!one.document) {
        return {};
    }
    Document& a = *one.document;
    Document& b = *two.document;
    if (a.entityCount() != b.entityCount()) {
        return "one thread reads " + std::to_string(a.entityCount()) + " entities, two " +
               std::to_string(b.entityCount());
    }
    // Entities are compared in id order and the first difference is returned, so the message names
    // a single entity.
    for (EntityId id = 0; id < a.entityCount(); ++id) {
        const std::string textA = entityText(a, id);
        const std::string textB = entityText(b, id);
        if (textA != textB) {
            return "entity " + std::to_string(id) + " reads as " + textA + " and as " + textB;
        }
        // handleOf turns a refused handle into its message, so a handle that fails alike in both
        // readings still compares equal.
        if (handleOf(a, id) != handleOf(b, id)) {
            return "entity " + std::to_string(id) + " has other handles";
        }
    }
    if (a.handleSeed() != b.handleSeed()) {
        return "the handle seeds differ";
    }
    // Repairs are compared by count only; the renumbered handles themselves show up in toBytes(),
    // which writes them.
    if (a.handleRepairs().size() != b.handleRepairs().size() || a.toBytes() != b.toBytes()) {
        return "the handles repaired differ";
    }
    // A copy's fresh handle tells the largest handle each reading found.
    if (a.entityCount() > 0) {
        // duplicate() edits both documents, which is harmless because both readings are dropped on
        // return; a refused copy becomes its message, so equal refusals agree.
        auto copyHandle = [](Document& document) -> std::string {
            try {
                return std::to_string(document.entity(document.duplicate(0)).handle());
            } catch (const DxfError& error) {
                return error.what();
            }
        };
        if (copyHandle(a) != copyHandle(b)) {
            return "copies get other handles";
        }
    }
    return {};
}

void checkDocumentInput(std::string_view bytes) {
    // Runs on the unedited bytes, before this function's own edits; the difference is printed
    // before the abort so the report says what differed.
    if (const std::string difference = splitIndexDifference(bytes); !difference.empty()) {
        std::fprintf(stderr, "%s\n", difference.c_str());
        failCheck("a drawing reads otherwise when its index is split between two threads");
    }
    std::optional<Document> read;
    if (!tolerant([&] { read.emplace(Document::fromBytes(std::string(bytes), "fuzz.dxf")); })) {
        return;
    }
    Document& document = *read;
    // Without repairs the written bytes must equal the input byte for byte; with repairs the
    // output changes by design, so it is instead read back.
    if (document.handleRepairs().empty()) {
        if (document.toBytes() != bytes) {
            failCheck("unedited drawing is not written back byte-identical");
        }
    } else {
        // A repaired drawing is written with its repairs, and nothing is left to repair.
        std::optional<Document> repaired;
        try {
            // The document's own output failing to read is a fault rather than a refusal, so the
            // error is printed and the check aborts.
            repaired.emplace(Document::fromBytes(document.toBytes(), "repaired.dxf"));
        } catch (const DxfError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            failCheck("a repaired drawing does not read back");
        }
        // A second reading must find nothing left to renumber and the same number of entities.
        if (!repaired->handleRepairs().empty() ||
            repaired->entityCount() != document.entityCount()) {
            failCheck("a repaired drawing reads back with other repairs or entities");
        }
    }
    // The first readable TEXT and MTEXT are kept for edits; any other entity, an unreadable one or
    // a TEXT or MTEXT after the first included, can become other.
    std::optional<EntityId> text;
    std::optional<EntityId> mtext;
    std::optional<EntityId> other;
    for (EntityId id : document.modelSpaceEntities()) {
        const bool readable = tolerant([&] { readEntity(document.entity(id)); });
        if (readable && !text && document.entity(id).typeName() == "TEXT") {
            text = id;
        } else if (readable && !mtext && document.entity(id).typeName() == "MTEXT") {
            mtext = id;
        } else if (!other) {
            other = id;
        }
    }
    // A fixed 20 by 20 rectangle around the origin, tried with each pick mode; the results are
    // dropped, only failures other than DxfError matter.
    const PickRect rect({-10, -10, 0}, {10, 10, 0});
    for (PickMode mode : {PickMode::All, PickMode::Window, PickMode::Crossing}) {
        tolerant([&] { (void)pick(document, TypeFilter("TEXT,*LINE"), mode, rect); });
    }

    if (text) {
        tolerant([&] {
            // The edits share one tolerant(), so a refused edit skips the rest; setting the copy's
            // insertion point exercises an edit on a freshly duplicated entity.
            document.setTextValue(*text, u"é①\n^J\\U+0041");
            document.setAlignmentPoint(*text, {1.5, -2.5, 3.0});
            const EntityId copy = document.duplicate(*text);
            document.setInsertionPoint(copy, {4.0, 5.0, 0.0});
        });
    }
    if (mtext) {
        // New content over groups 3 and 1 (a long text with a break and a character the code
        // page may lack) must read back as written.
        const std::u16string content =
            mtextRewrite(MTextView(document.entity(*mtext)).rawValue(),
                         std::u16string(300, u'\u9577') + u"\n{\u2460}\\")
                .raw;
        tolerant([&] {
            document.setMTextValue(*mtext, content);
            document.setInsertionPoint(*mtext, {1.5, -2.5, 0.0});
            // failCheck aborts rather than throws, so this check is not swallowed by the
            // surrounding tolerant().
            if (MTextView(document.entity(*mtext)).rawValue() != content) {
                failCheck("an MTEXT's new content does not read back");
            }
            (void)document.duplicate(*mtext);
        });
    }
    if (other) {
        // Duplicate and erase are tried separately, so a refused duplicate still lets the erase
        // run.
        tolerant([&] { (void)document.duplicate(*other); });
        tolerant([&] { document.erase(*other); });
    }
    // After all edits only readability is checked, not equality with any earlier bytes.
    const std::string edited = document.toBytes();
    try {
        (void)Document::fromBytes(edited, "edited.dxf");
    } catch (const DxfError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        failCheck("edited drawing does not read back");
    }
}

} // namespace drawing::testing
