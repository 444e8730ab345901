// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "app/formsettings.h"

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace gui {

// The settings file: an INI file with one section, "AcadVNX".
class SettingsFile {
public:
    // Where the settings are read from and written to.
    struct Places {
        QString read;
        QString write;
        friend bool operator==(const Places&, const Places&) = default;
    };

    explicit SettingsFile(const Places& places)
        : m_writePath(places.write), m_readPath(places.read) {}

    // The executable's path with the extension ".ini". When the executable's folder (or that
    // file) cannot be written (an installed copy), the same file name in `userFolder` is written
    // instead; it is then read when it exists, otherwise the file beside the executable is, so
    // that settings an administrator left there still count.
    [[nodiscard]] static Places DefaultPlaces(const QString& executablePath,
                                              const QString& userFolder);
    // The choice itself, from what the file system says.
    [[nodiscard]] static Places ChoosePlaces(const QString& besideExecutable,
                                             const QString& inUserFolder, bool besideWritable,
                                             bool userFileExists);
    // DefaultPlaces for this process: its executable and the user's configuration folder.
    [[nodiscard]] static Places PlacesForThisProcess();

    // The stored values; a missing or unreadable file, section or key reads as missing, and so
    // does a file larger than 1 MiB.
    [[nodiscard]] app::StoredSettings Read() const;
    // Writes the values under their keys, creating the file (and its folder) when missing and
    // keeping whatever else the file holds. Returns an empty text on success, otherwise what
    // went wrong, naming the file.
    [[nodiscard]] QString
    Write(const std::vector<std::pair<std::u16string, std::u16string>>& values) const;

private:
    QString m_writePath;
    QString m_readPath;
};

} // namespace gui
