// SPDX-License-Identifier: Apache-2.0

#include "gui/dxfreasons.h"

#if VERINOX_WITH_DXF
#include "drawing/dxferror.h"
#endif

#include <QRegularExpression>
#include <array>

namespace gui {

namespace {

// One translation: pattern must match the entire reason, because apply anchors it; japanese is the
// text shown, and its %n markers are filled in capture order.
struct Rule {
    const char* pattern;  // matched against the whole English reason
    const char* japanese; // %1, %2 … take the pattern's captures, system errors translated
};

// The system's error texts (strerror) the user meets most with drawing files.
QString japaneseSystemError(const QString& error) {
    // Only exact, whole-text matches are translated; a system error worded any other way stays in
    // English.
    static const std::array<std::pair<const char*, const char*>, 7> known = {{
        {"No such file or directory", "ファイルまたはフォルダーがありません"},
        {"Permission denied", "アクセスが許可されていません"},
        {"Is a directory", "フォルダーです"},
        {"No space left on device", "ディスクに空きがありません"},
        {"Read-only file system", "読み取り専用のファイルシステムです"},
        {"File name too long", "ファイル名が長すぎます"},
        {"Input/output error", "入出力エラーです"},
    }};
    for (const auto& [english, japanese] : known) {
        if (error == QLatin1String(english)) {
            return QString::fromUtf8(japanese);
        }
    }
    // Unknown texts, such as a path captured alongside the error, pass through unchanged.
    return error;
}

// Tries the rules in table order and uses the first whose anchored pattern matches, so each
// table's order decides between overlapping patterns; the expression is rebuilt for every rule on
// every call.
QString apply(const QString& reason, const Rule* rules, std::size_t count, const char* fallback) {
    for (std::size_t i = 0; i < count; ++i) {
        const QRegularExpression pattern(
            QRegularExpression::anchoredPattern(QString::fromUtf8(rules[i].pattern)));
        const QRegularExpressionMatch match = pattern.match(reason);
        if (!match.hasMatch()) {
            continue;
        }
        QString text = QString::fromUtf8(rules[i].japanese);
        // Each arg() call fills the lowest remaining %n, so captures land in order. For example,
        // "cannot open the file: Permission denied" captures "Permission denied", which becomes
        // "アクセスが許可されていません" inside the parentheses.
        for (int n = 1; n <= match.lastCapturedIndex(); ++n) {
            text = text.arg(japaneseSystemError(match.captured(n)));
        }
        return text;
    }
    // No rule matched: the caller's Japanese lead is put before the untranslated English reason.
    return QString::fromUtf8(fallback) + reason;
}

// Reasons for a drawing that cannot be read. A group whose text shows the offending value is tried
// before the same group without it.
const Rule kOpenRules[] = {
    {"cannot open the file: (.*)", "ファイルを開けません（%1）"},
    {"not a regular file", "通常のファイルではありません"},
    {"cannot read the file: (.*)", "ファイルを読めません（%1）"},
    {"the file is empty", "ファイルが空です"},
    {"binary DXF is not supported.*",
     "バイナリ形式の DXF は読めません。ASCII 形式の DXF で保存し直してください"},
    {"not a DXF file.*", "DXF ファイルではありません"},
    {"the file ends without \"0 EOF\".*", "ファイルが途中で切れています（\"0 EOF\" がありません）"},
    {"the file ends after group code .*", "ファイルが途中で切れています（値の行がありません）"},
    {"expected a group code \\(an integer\\), found \"(.*)\"",
     "グループコード（整数）の行に \"%1\" があります"},
    {"duplicate handle (.*)", "ハンドルが重複しています: %1"},
    {"group (\\d+) needs a finite number, found \"(.*)\"",
     "グループ %1 は数値のはずですが \"%2\" です"},
    {"group (\\d+) needs a finite number", "グループ %1 は数値のはずです"},
    {"group (\\d+) needs an integer", "グループ %1 は整数のはずです"},
    {"handle \"(.*)\" is not 1 to 16 hexadecimal digits",
     "ハンドル \"%1\" が 1～16 桁の 16 進数ではありません"},
    {"(.*) inside section (.*) \\(opened at line (\\d+)\\): that section is not closed by ENDSEC",
     "%3 行目で始まるセクション %2 が ENDSEC で閉じられていません（%1 があります）"},
    {"ENDSEC without a SECTION before it", "SECTION のない ENDSEC があります"},
    {"expected SECTION or EOF, found \"(.*)\"", "SECTION か EOF のはずですが \"%1\" です"},
    {"expected 0 SECTION, found group code (\\d+)", "0 SECTION のはずですがグループコード %1 です"},
    {"expected group 2 with the section name after SECTION",
     "SECTION の後にセクション名（グループ 2）がありません"},
    {"\\$HANDSEED (.*)", "$HANDSEED が正しくありません: %1"},
};

// Reasons for a failed save. The first (.*) is greedy, so "cannot write /d/a.dxf: No space left on
// device" splits at the last ": ", giving %1 "/d/a.dxf" and %2 "ディスクに空きがありません".
const Rule kSaveRules[] = {
    {"not a regular file", "通常のファイルではありません"},
    {"cannot create a temporary file in (.*): (.*)", "%1 に一時ファイルを作れません（%2）"},
    {"cannot create the backup (.*): (.*)", "バックアップ %1 を作れません（%2）"},
    {"cannot write the backup (.*): (.*)", "バックアップ %1 を書けません（%2）"},
    {"cannot replace the backup (.*): (.*)", "バックアップ %1 を置き換えられません（%2）"},
    {"cannot read the file to back it up: (.*)", "バックアップのためにファイルを読めません（%1）"},
    {"cannot reach the file: (.*)", "ファイルに届きません（%1）"},
    {"cannot close (.*): (.*)", "%1 を閉じられません（%2）"},
    {"cannot write (.*): (.*)", "%1 に書き込めません（%2）"},
};

} // namespace

QString JapaneseOpenReason(const QString& reason) {
    return apply(reason, kOpenRules, std::size(kOpenRules), "図面の内容を読めません: ");
}

QString JapaneseSaveReason(const QString& reason) {
    return apply(reason, kSaveRules, std::size(kSaveRules), "書き込みに失敗しました: ");
}

#if VERINOX_WITH_DXF
QString JapaneseOpenFailure(const std::exception& error) {
    if (const auto* dxf = dynamic_cast<const drawing::DxfError*>(&error)) {
        const QString reason = JapaneseOpenReason(QString::fromStdString(dxf->reason()));
        return dxf->line() != 0 ? QStringLiteral("%1 行目: %2").arg(dxf->line()).arg(reason)
                                : reason;
    }
    return JapaneseOpenReason(QString::fromUtf8(error.what()));
}

QString JapaneseSaveFailure(const std::exception& error) {
    // Unlike opening, a save failure never gets a line prefix, even when it is a DxfError.
    const auto* dxf = dynamic_cast<const drawing::DxfError*>(&error);
    return JapaneseSaveReason(dxf != nullptr ? QString::fromStdString(dxf->reason())
                                             : QString::fromUtf8(error.what()));
}
#endif

} // namespace gui
