// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace drawing {

// Replaces the file at target with the concatenation of pieces, so that at every moment
// target holds either its old or its new contents in full:
//   - the new contents go to a temporary file in target's folder, flushed to disk (fsync);
//   - an existing target keeps its permissions and is kept beside it as backupPathFor
//     (target), replacing an older backup;
//   - the temporary file is renamed over target and the folder is flushed.
// Throws SaveError naming target and the reason; the target is then as it was and no
// temporary file is left behind.
// `onWritten`, when given, is called with each run of pieces once they are written, in order.
void atomicSave(const std::filesystem::path& target, const std::vector<std::string_view>& pieces,
                const std::function<void(std::span<const std::string_view>)>& onWritten = {});

// The backup of a drawing: its name with the extension replaced by ".bak", the way CAD
// programs name it (plan.dxf -> plan.bak; plan -> plan.bak).
std::filesystem::path backupPathFor(const std::filesystem::path& target);

} // namespace drawing
