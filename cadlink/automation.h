// SPDX-License-Identifier: Apache-2.0

#pragma once

// The CAD automation object model the tool talks to: the running application, its current
// drawing, named selection sets and the entities in them. Every backend (the DXF drawing
// session, COM automation on Windows, test fakes) implements these classes. A failing call
// throws CadError; so does viewing an entity as a class it is not.

#include "cadlink/caderror.h"
#include "cadlink/point3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cadlink {

class CadDoc;
class CadEntity;
class CadText;
class CadLine;
class CadPoly;
class PickSet;
class PickSetList;

// The pick filter: type codes (0 = entity type) and their values ("TEXT,*LINE").
struct PickFilter {
    std::vector<std::int16_t> codes;
    std::vector<std::u16string> values;
};

class CadApp {
public:
    virtual ~CadApp() = default;
    virtual std::shared_ptr<CadDoc> CurrentDrawing() = 0;
    // The handle of the CAD's main window.
    virtual std::int64_t AppWindow() = 0;
};

class CadDoc {
public:
    virtual ~CadDoc() = default;
    // Throws CadError when the id names no entity (unknown or erased).
    virtual std::shared_ptr<CadEntity> ObjectById(std::int64_t id) = 0;
    virtual std::shared_ptr<PickSetList> PickSets() = 0;
    virtual std::u16string DrawingName() = 0;
    virtual void Regenerate(std::int32_t mode) = 0;
};

class PickSetList {
public:
    virtual ~PickSetList() = default;
    virtual std::shared_ptr<PickSet> PickSetAt(std::int32_t index) = 0;
    virtual std::int32_t PickSetCount() = 0;
    virtual std::shared_ptr<PickSet> AddPickSet(const std::u16string& name) = 0;
};

class PickSet {
public:
    virtual ~PickSet() = default;
    virtual std::shared_ptr<CadEntity> MemberAt(std::int32_t index) = 0;
    virtual std::int32_t MemberCount() = 0;
    virtual std::u16string PickSetName() = 0;
    virtual void ClearMembers() = 0;
    // Blocks while the user picks; leaves the picked entities in the set.
    virtual void PickOnScreen(const PickFilter& filter) = 0;
    virtual void DeletePickSet() = 0;
};

class CadEntity {
public:
    virtual ~CadEntity() = default;
    virtual std::u16string ClassName() = 0;
};

class CadText : public virtual CadEntity {
public:
    virtual void Erase() = 0;
    virtual std::int64_t ObjectId() = 0;
    virtual std::shared_ptr<CadEntity> Duplicate() = 0;
    // Applies what the setters changed.
    virtual void Commit() = 0;
    virtual std::u16string TextValue() = 0;
    virtual void SetTextValue(const std::u16string& value) = 0;
    virtual std::int32_t AlignCode() = 0;
    virtual Point3 InsertPoint() = 0;
    virtual void SetInsertPoint(const Point3& p) = 0;
    virtual Point3 AlignPoint() = 0;
    virtual void SetAlignPoint(const Point3& p) = 0;
};

// A text whose content carries formatting that a new value may lose (a multi-line text of
// the drawing backend). Texts without such formatting do not implement it.
class CadFormattedText : public virtual CadEntity {
public:
    // Whether setting `value` would drop formatting codes of the current content.
    virtual bool DropsFormatting(const std::u16string& value) = 0;
};

class CadLine : public virtual CadEntity {
public:
    virtual Point3 StartPoint() = 0;
    virtual Point3 EndPoint() = 0;
};

class CadPoly : public virtual CadEntity {
public:
    // Flat list x0, y0, x1, y1, ...
    virtual std::vector<double> Vertices() = 0;
    virtual bool IsClosed() = 0;
};

// Views an entity as one of the three classes the tool reads; throws CadError when it is not.
std::shared_ptr<CadText> AsText(const std::shared_ptr<CadEntity>& entity);
std::shared_ptr<CadLine> AsLine(const std::shared_ptr<CadEntity>& entity);
std::shared_ptr<CadPoly> AsPoly(const std::shared_ptr<CadEntity>& entity);

// Where the running CAD is found. IsCadRunning throws CadError when no CAD of the kind is
// known on this machine at all (on Windows: the ProgID is not registered).
class CadServer {
public:
    virtual ~CadServer() = default;
    virtual bool IsCadRunning() = 0;
    // The running application; throws CadError when none is running. Never starts one.
    virtual std::shared_ptr<CadApp> GetActiveApp() = 0;
    // Whether a pick may offer multi-line texts, whose values hold line breaks (LF) that a new
    // value writes back as such. A CAD that offers single-line texts only says no.
    virtual bool TextsHoldLineBreaks() { return false; }
};

} // namespace cadlink
