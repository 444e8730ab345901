#include "gui/fonts.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace gui {

namespace {

// Installed families with Japanese glyphs, best first.
const QStringList& japaneseFamilies() {
    static const QStringList families{QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic"),
                                      QStringLiteral("Noto Sans CJK JP"),
                                      QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic")};
    return families;
}

bool installed(const QString& family) {
    return QFontDatabase::hasFamily(family);
}

} // namespace

void InstallFontSubstitutions() {
    QStringList standIns;
    for (const QString& family : japaneseFamilies()) {
        if (installed(family)) {
            standIns << family;
        }
    }
    if (standIns.isEmpty()) {
        return;
    }
    for (const QString& name : {QString::fromStdU16String(kMsGothic), QStringLiteral("MS Gothic"),
                                QString::fromLatin1(kTahoma)}) {
        if (!installed(name)) {
            QFont::insertSubstitutions(name, standIns);
        }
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
