// SPDX-License-Identifier: Apache-2.0

#pragma once

// An in-memory CAD for tests of the layers that talk to the CAD: a drawing of lines,
// polylines, texts and other entities with ids, its named selection sets, a pick result the
// test sets in advance, a log of every automation call, and failures injected by operation
// name. FakeCad is the CadServer; the applications, drawings, selection sets and entities it
// hands out are views of its one drawing, as the real CAD's automation objects are.
//
// Text edits are staged: a setter changes what the text's getters return, and Commit puts it
// into the drawing. Text(id) and the other inspection functions show the drawing, so a test
// sees a forgotten Commit.

#include "cadlink/automation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace support {

using cadlink::Point3;

struct FakeTextData {
    std::u16string value;
    std::int32_t alignCode = 0;
    Point3 insertPoint;
    Point3 alignPoint;
    friend bool operator==(const FakeTextData&, const FakeTextData&) = default;
};

class FakeCad : public cadlink::CadServer {
public:
    FakeCad();
    ~FakeCad() override;
    FakeCad(const FakeCad&) = delete;
    FakeCad& operator=(const FakeCad&) = delete;

    // CadServer. IsCadRunning throws CadError when the CAD is set as not registered;
    // GetActiveApp throws when it is not running.
    bool IsCadRunning() override;
    std::shared_ptr<cadlink::CadApp> GetActiveApp() override;

    // --- Setting up -------------------------------------------------------------------------

    // The CAD is registered and running at start.
    void SetRunning(bool running);
    void SetRegistered(bool registered);
    void SetDrawingName(std::u16string name);
    // The handle AppWindow returns.
    void SetAppWindow(std::int64_t window);
    // Ids are handed out ascending from here (0x100 at start), also to copies.
    void SetNextId(std::int64_t id);

    // Each returns the new entity's id. ClassNames: "AcDbLine", "AcDbPolyline", "AcDbText";
    // AddOther makes an entity that is none of the three, e.g. "AcDbXline".
    std::int64_t AddLine(Point3 start, Point3 end);
    // vertices: flat x0, y0, x1, y1, ...
    std::int64_t AddPoly(std::vector<double> vertices, bool closed);
    std::int64_t AddText(const FakeTextData& text);
    std::int64_t AddText(std::u16string value, Point3 insertPoint, std::int32_t alignCode = 0);
    std::int64_t AddOther(std::u16string className);

    // Makes a named selection set in the drawing, as one left over from an earlier run.
    void AddPickSet(std::u16string name, std::vector<std::int64_t> members = {});
    // The entities PickOnScreen adds to its set, in this order (ids no longer in the drawing
    // are left out). Empty at start: the user picks nothing.
    void SetPickResult(std::vector<std::int64_t> ids);

    // The operation named `op` (the first word of its call-log entry, e.g. "Erase",
    // "ObjectById", "PickOnScreen", "Regenerate") throws CadError: only for the entity with
    // `id` when id is not 0 (for ObjectById: when asked for that id), and only on the nth
    // such call (counted from 1, from now) when nth is not 0, else on every one. A failing
    // call is logged and changes nothing.
    void FailOn(std::string op, std::int64_t id = 0, int nth = 0);
    void ClearFailures();

    // --- Looking ----------------------------------------------------------------------------

    // Every automation call in order, e.g. "PickOnScreen", "ClearMembers", "Regenerate(0)",
    // "ObjectById 1A", "Erase 1A", "Duplicate 1A -> 2F", "SetTextValue 1A", "Commit 1A",
    // "PickSetAt(0)", "AddPickSet(ssTemp)". Ids in upper-case hexadecimal.
    [[nodiscard]] const std::vector<std::string>& CallLog() const;
    // The entries whose operation (first word, without arguments) is `op`.
    [[nodiscard]] std::vector<std::string> Calls(const std::string& op) const;
    void ClearCallLog();

    [[nodiscard]] bool Exists(std::int64_t id) const;
    // Empty when the id names no entity (never did, or erased).
    [[nodiscard]] std::u16string ClassNameOf(std::int64_t id) const;
    // The text as the drawing holds it (committed); throws std::out_of_range when `id` names
    // no text.
    [[nodiscard]] FakeTextData Text(std::int64_t id) const;
    // Whether the text has setter changes that were not committed.
    [[nodiscard]] bool HasUncommittedChanges(std::int64_t id) const;
    // The ids of all entities, or of all texts, in the drawing, ascending.
    [[nodiscard]] std::vector<std::int64_t> EntityIds() const;
    [[nodiscard]] std::vector<std::int64_t> TextIds() const;

    [[nodiscard]] std::vector<std::u16string> PickSetNames() const;
    // The members of the named selection set; nullopt when the drawing has no such set.
    [[nodiscard]] std::optional<std::vector<std::int64_t>>
    PickSetMembers(const std::u16string& name) const;
    // The filter of the last PickOnScreen; nullopt when there was none.
    [[nodiscard]] std::optional<cadlink::PickFilter> LastPickFilter() const;

    // The number of automation objects handed out and not yet released.
    [[nodiscard]] std::size_t LiveObjects() const;

    // The call-log form of an id: upper-case hexadecimal.
    static std::string Hex(std::int64_t id);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace support
