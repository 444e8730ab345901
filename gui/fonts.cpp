// SPDX-License-Identifier: Apache-2.0

#include "gui/fonts.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace gui {

namespace {

// Installed families with Japanese glyphs, best first: for "ＭＳ ゴシック" the fixed-pitch
// ones (its Latin letters are half the width of its kanji), for Tahoma the proportional ones,
// whose narrower Latin letters keep the captions inside their designed boxes.
const QStringList& fixedPitchJapanese() {
    static const QStringList families{QStringLiteral("IPAGothic"), QStringLiteral("TakaoGothic"),
                                      QStringLiteral("Noto Sans Mono CJK JP"),
                                      QStringLiteral("VL Gothic"), QStringLiteral("IPAPGothic")};
    return families;
}
const QStringList& proportionalJapanese() {
    static const QStringList families{QStringLiteral("IPAPGothic"), QStringLiteral("TakaoPGothic"),
                                      QStringLiteral("Noto Sans CJK JP"),
                                      QStringLiteral("VL PGothic"), QStringLiteral("IPAGothic")};
    return families;
}

QStringList installedOf(const QStringList& families) {
    QStringList found;
    for (const QString& family : families) {
        if (QFontDatabase::hasFamily(family)) {
            found << family;
        }
    }
    return found;
}

bool installed(const QString& family) {
    return QFontDatabase::hasFamily(family);
}

} // namespace

void InstallFontSubstitutions() {
    const QStringList gothic = installedOf(fixedPitchJapanese());
    for (const QString& name :
         {QString::fromStdU16String(kMsGothic), QStringLiteral("MS Gothic")}) {
        if (!gothic.isEmpty() && !installed(name)) {
            QFont::insertSubstitutions(name, gothic);
        }
    }
    const QStringList tahoma = installedOf(proportionalJapanese());
    if (!tahoma.isEmpty() && !installed(QString::fromLatin1(kTahoma))) {
        QFont::insertSubstitutions(QString::fromLatin1(kTahoma), tahoma);
    }
}

QFont TahomaFont(int pixelHeight, bool bold) {
    QFont font(QString::fromLatin1(kTahoma));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QFont GothicFont(int pixelHeight) {
    QFont font(QString::fromStdU16String(kMsGothic));
    font.setPixelSize(pixelHeight);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

} // namespace gui
