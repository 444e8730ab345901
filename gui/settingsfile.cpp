// SPDX-License-Identifier: Apache-2.0

#include "gui/settingsfile.h"

#include "gui/qtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace gui {

namespace {

constexpr char kSection[] = "AcadVNX";
// The tool writes a few lines; a file far larger is no settings file of ours, and parsing it
// would only hold up the start.
constexpr qint64 kMaxReadSize = 1024 * 1024;

// Whether the settings file can be written in `folder`: tried, not read from attributes. On
// Windows a folder's and a file's attributes say nothing of what NTFS permissions allow, and
// an executable's folder under Program Files looks writable to Qt while refusing every new
// file. A temporary file is made and removed again (the settings are written through one too),
// and an existing file is opened for writing, which changes nothing in it.
bool writableFolder(const QString& folder, const QString& file) {
    if (!QFileInfo(folder).isDir()) {
        return false;
    }
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".verinox-XXXXXX")));
    if (!probe.open()) {
        return false;
    }
    QFile existing(file);
    return !existing.exists() || existing.open(QIODevice::ReadWrite);
}

} // namespace

SettingsFile::Places SettingsFile::ChoosePlaces(const QString& besideExecutable,
                                                const QString& inUserFolder, bool besideWritable,
                                                bool userFileExists) {
    if (besideWritable || inUserFolder.isEmpty()) {
        return {besideExecutable, besideExecutable};
    }
    return {userFileExists ? inUserFolder : besideExecutable, inUserFolder};
}

SettingsFile::Places SettingsFile::DefaultPlaces(const QString& executablePath,
                                                 const QString& userFolder) {
    const QFileInfo exe(executablePath);
    const QString fileName = exe.completeBaseName() + QStringLiteral(".ini");
    const QString besideExe = exe.absoluteDir().filePath(fileName);
    const QString inUserFolder =
        userFolder.isEmpty() ? QString() : QDir(userFolder).filePath(fileName);
    return ChoosePlaces(besideExe, inUserFolder, writableFolder(exe.absolutePath(), besideExe),
                        !inUserFolder.isEmpty() && QFileInfo(inUserFolder).isFile());
}

SettingsFile::Places SettingsFile::PlacesForThisProcess() {
    return DefaultPlaces(QCoreApplication::applicationFilePath(),
                         QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

app::StoredSettings SettingsFile::Read() const {
    app::StoredSettings stored;
    const QFileInfo file(m_readPath);
    if (!file.isFile() || file.size() > kMaxReadSize) {
        return stored;
    }
    QSettings ini(m_readPath, QSettings::IniFormat);
    ini.beginGroup(QLatin1String(kSection));
    const auto read = [&ini](const char* key) -> std::optional<std::u16string> {
        const QString name = QLatin1String(key);
        if (!ini.contains(name)) {
            return std::nullopt;
        }
        const QVariant value = ini.value(name);
        // An unquoted value with commas reads as a list; the file held it as one text.
        if (value.typeId() == QMetaType::QStringList) {
            return value.toStringList().join(QLatin1Char(',')).toStdU16String();
        }
        return value.toString().toStdU16String();
    };
    stored.Left = read("Left");
    stored.Top = read("Top");
    stored.chk2 = read("chk2");
    stored.chk3 = read("chk3");
    stored.chk4 = read("chk4");
    stored.edt1 = read("edt1");
    return stored;
}

QString
SettingsFile::Write(const std::vector<std::pair<std::u16string, std::u16string>>& values) const {
    QSettings ini(m_writePath, QSettings::IniFormat);
    ini.beginGroup(QLatin1String(kSection));
    for (const auto& [key, value] : values) {
        ini.setValue(toQString(key), toQString(value));
    }
    ini.endGroup();
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        return QStringLiteral("設定ファイル %1 に書き込めませんでした。")
            .arg(QDir::toNativeSeparators(m_writePath));
    }
    return {};
}

} // namespace gui
