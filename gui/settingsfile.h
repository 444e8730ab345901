#pragma once

#include "gui/formsettings.h"

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace gui {

// The settings file: an INI file with one section, "AcadVNX".
class SettingsFile {
public:
    explicit SettingsFile(QString path) : m_path(std::move(path)) {}

    // The executable's path with the extension ".ini". When the executable's folder cannot be
    // written (an installed copy), the same file name in `userFolder` instead; the file is then
    // read from there as well, so that what is written is what the next start reads.
    [[nodiscard]] static QString DefaultPath(const QString& executablePath,
                                             const QString& userFolder);
    // DefaultPath for this process: its executable and the user's configuration folder.
    [[nodiscard]] static QString PathForThisProcess();

    [[nodiscard]] const QString& Path() const { return m_path; }

    // The stored values; a missing or unreadable file, section or key reads as missing, and so
    // does a file larger than 1 MiB.
    [[nodiscard]] StoredSettings Read() const;
    // Writes the values under their keys, creating the file (and its folder) when missing and
    // keeping whatever else the file holds. Returns an empty text on success, otherwise what
    // went wrong, naming the file.
    [[nodiscard]] QString
    Write(const std::vector<std::pair<std::u16string, std::u16string>>& values) const;

private:
    QString m_path;
};

} // namespace gui
