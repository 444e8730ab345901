// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>
#include <exception>

namespace gui {

// The reason of a drawing that cannot be read or saved, in the interface's Japanese. The
// drawing layer words its reasons in English for the command line and the logs; the common
// ones are said again here, and a rare one keeps its English words after a Japanese lead.
[[nodiscard]] QString JapaneseOpenReason(const QString& reason);
[[nodiscard]] QString JapaneseSaveReason(const QString& reason);
#if VERINOX_WITH_DXF
// Why a drawing could not be opened, as the user is told: the Japanese reason, after the line
// where the drawing could not be read when there is one.
[[nodiscard]] QString JapaneseOpenFailure(const std::exception& error);
// Why a drawing could not be saved, as the user is told.
[[nodiscard]] QString JapaneseSaveFailure(const std::exception& error);
#endif

} // namespace gui
