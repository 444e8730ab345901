#pragma once

#include <QString>

namespace gui {

// The reason of a drawing that cannot be read or saved, in the interface's Japanese. The
// drawing layer words its reasons in English for the command line and the logs; the common
// ones are said again here, and a rare one keeps its English words after a Japanese lead.
[[nodiscard]] QString JapaneseOpenReason(const QString& reason);
[[nodiscard]] QString JapaneseSaveReason(const QString& reason);

} // namespace gui
