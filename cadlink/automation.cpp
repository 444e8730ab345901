// SPDX-License-Identifier: Apache-2.0

#include "cadlink/automation.h"

namespace cadlink {

namespace {

// A null entity and an entity whose dynamic type does not derive from T both throw CadError naming
// the wanted class, so each caller gets a non-null view or an exception. The view shares ownership
// with `entity`.
template <typename T>
std::shared_ptr<T> viewAs(const std::shared_ptr<CadEntity>& entity, const char* what) {
    if (!entity) {
        throw CadError(std::string("no entity to view as ") + what);
    }
    auto view = std::dynamic_pointer_cast<T>(entity);
    if (!view) {
        throw CadError(std::string("the entity is not a ") + what);
    }
    return view;
}

} // namespace

std::shared_ptr<CadText> AsText(const std::shared_ptr<CadEntity>& entity) {
    return viewAs<CadText>(entity, "text");
}

std::shared_ptr<CadLine> AsLine(const std::shared_ptr<CadEntity>& entity) {
    return viewAs<CadLine>(entity, "line");
}

std::shared_ptr<CadPoly> AsPoly(const std::shared_ptr<CadEntity>& entity) {
    return viewAs<CadPoly>(entity, "polyline");
}

} // namespace cadlink
