/*
 * Gives the alternative English and Japanese names of a key, so that a search can find it by words
 * other than its own label. The names are written as compact "|"-separated lists in a constant
 * table, which the first lookup splits and turns into a hash by identity. Later calls only read
 * that hash. Comparing names with what the user typed is left to the caller.
 */
#include "keys/KeyAliases.h"

#include <QHash>

namespace qv {
namespace {

// One row per key that has other names: the key's identity, then its English and its Japanese
// names, each list separated by "|". A search compares them without regard to case, width or
// kana (hiragana and katakana), and a name of several words also matches by each of its words.
struct AliasRow
{
    // Looked up exactly and case-sensitively, so it must be spelled as the callers spell it: "ESC"
    // finds its row, "esc" finds none. It is never split, which is why "|" can itself be an
    // identity.
    const char *identity;
    // The separator cannot be part of a name, so the "|" key is described in words here.
    const char *english;
    const char *japanese;
};

// Each identity may have only one row, since a second one would replace the first in the hash.
// Names may repeat across rows: "shift" stands under both L-Shift and R-Shift, so one word can
// lead to several keys. The order of the rows has no effect on a lookup.
constexpr AliasRow kAliasRows[] = {
    {"ESC", "escape|esc", "エスケープ"},
    {"Space", "space bar|spacebar|blank", "スペース|空白"},
    {"Tab", "tabulator", "タブ"},
    {"L-Shift", "left shift|shift", "左シフト|シフト"},
    {"R-Shift", "right shift|shift", "右シフト|シフト"},
    {"L-Ctrl", "left control|control|ctrl|left ctrl", "左コントロール|コントロール|コントロールキー"},
    {"R-Ctrl", "right control|control|ctrl|right ctrl", "右コントロール|コントロール"},
    {"L-Alt", "left alt|alt|option|left option", "左オルト|オルト|オプション"},
    {"R-Alt", "right alt|alt|option|right option|alt gr|altgr", "右オルト|オルト|オプション"},
    {"L-Command", "windows|win|super|command|cmd|meta|left windows|left command", "ウィンドウズ|コマンド|左コマンド"},
    {"R-Command", "windows|win|super|command|cmd|meta|right windows|right command", "ウィンドウズ|コマンド|右コマンド"},
    {"Up", "up arrow|arrow up|cursor up", "上|上矢印|カーソル上"},
    {"Down", "down arrow|arrow down|cursor down", "下|下矢印|カーソル下"},
    {"Left", "left arrow|arrow left|cursor left", "左|左矢印|カーソル左"},
    {"Right", "right arrow|arrow right|cursor right", "右|右矢印|カーソル右"},
    {"BS", "backspace|back space|bksp|rubout", "バックスペース|後退"},
    {"DEL", "delete|del|forward delete", "デリート|削除"},
    {"Enter", "return|enter|ret|cr", "エンター|リターン|改行"},
    {"CapsLock", "caps lock|caps", "キャプスロック|英数"},
    {"INS", "insert|ins", "インサート|挿入"},
    {"Home", "home", "ホーム"},
    {"End", "end", "エンド"},
    {"PageUp", "page up|pgup|pg up|prior", "ページアップ|前ページ"},
    {"PageDown", "page down|pgdn|pg dn|next", "ページダウン|次ページ"},
    {"PrintScr", "print screen|prtsc|prtscn|print|sysrq", "プリントスクリーン|印刷"},
    {"ScrLock", "scroll lock|scrlk", "スクロールロック"},
    {"Pause", "pause break|break", "ポーズ|一時停止"},
    {"NumLock", "num lock|numlk", "ナムロック|テンキーロック"},
    {"Num/", "numpad divide|keypad divide|num slash", "テンキー割る"},
    {"Num*", "numpad multiply|keypad multiply|num star", "テンキー掛ける"},
    {"Num-", "numpad minus|keypad minus|numpad subtract", "テンキーマイナス"},
    {"Num+", "numpad plus|keypad plus|numpad add", "テンキープラス"},
    {"NumEnter", "numpad enter|keypad enter|numpad return", "テンキーエンター"},
    {"Num.", "numpad dot|keypad dot|numpad decimal", "テンキー小数点"},
    {"L-Click", "left click|left button|click", "左クリック|クリック"},
    {"M-Click", "middle click|middle button|wheel click", "中クリック|ホイールクリック"},
    {"R-Click", "right click|right button|context click", "右クリック"},
    {"WheelFwd", "wheel forward|wheel up|scroll up", "ホイール上|上スクロール"},
    {"WheelBwd", "wheel backward|wheel down|scroll down", "ホイール下|下スクロール"},
    {"SideFwd", "side forward|forward button|mouse forward", "進む|サイドボタン進む"},
    {"SideBwd", "side backward|back button|mouse back", "戻る|サイドボタン戻る"},
    {"TiltLeft", "tilt left|wheel left", "チルト左"},
    {"TiltRight", "tilt right|wheel right", "チルト右"},
    {"VolUp", "volume up|vol up|louder", "音量アップ|音量を上げる|音量"},
    {"VolDown", "volume down|vol down|quieter", "音量ダウン|音量を下げる|音量"},
    {"VolMute", "volume mute|mute|vol mute", "ミュート|消音|音量"},
    {"Sleep", "sleep|standby", "スリープ"},
    {"Channel", "channel|switch channel", "チャンネル"},
    {"Channel-Alt", "channel alt|channel alternate", "チャンネル"},
    {"半全", "hankaku|zenkaku|hankaku zenkaku|zenkaku hankaku", "半角/全角|半角|全角|全角/半角|漢字"},
    {"カひ", "kana|katakana hiragana|hiragana|katakana|romaji", "かな|カタカナ/ひらがな|ひらがな|カタカナ|ローマ字"},
    {"変換", "henkan|convert", "変換|へんかん"},
    {"無変換", "muhenkan|nonconvert|no convert", "無変換|むへんかん"},
    {"￥", "yen|backslash jis", "円|円記号"},
    {"|", "pipe|vertical bar", "縦棒|パイプ"},
    {"\\", "backslash", "バックスラッシュ"},
    {"/", "slash", "スラッシュ"},
    {"-", "minus|hyphen|dash", "マイナス|ハイフン"},
    {"=", "equals|equal", "イコール"},
    {",", "comma", "カンマ|読点"},
    {".", "period|dot|full stop", "ピリオド|句点"},
    {";", "semicolon", "セミコロン"},
    {"'", "quote|apostrophe", "クォート|アポストロフィ"},
    {"`", "grave|backtick|backquote", "バッククォート"},
    {"[", "left bracket|open bracket", "左角括弧"},
    {"]", "right bracket|close bracket", "右角括弧"},
    {"Mode-Game", "game mode", "ゲームモード"},
    {"Mode-Work", "work mode", "ワークモード"},
    {"Mode-Mouse", "mouse mode", "マウスモード"},
    {"Mode-Pad", "pad mode", "パッドモード"},
    {"Ch-", "previous channel|channel down", "前のチャンネル"},
    {"Ch+", "next channel|channel up", "次のチャンネル"},
};

// Decodes as UTF-8, which the Japanese names depend on. Empty parts are dropped, so a stray "||"
// or an empty list adds no blank name. Spaces are kept, leaving "left shift" as one name.
QStringList split(const char *list)
{
    return QString::fromUtf8(list).split(u'|', Qt::SkipEmptyParts);
}

const QHash<QString, QStringList> &aliasTable()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> out;
        // English names come first, then Japanese: "ESC" becomes "escape", "esc", "エスケープ".
        for (const AliasRow &row : kAliasRows)
            out.insert(QString::fromUtf8(row.identity), split(row.english) + split(row.japanese));
        return out;
    }();
    return table;
}

} // namespace

// A key without a row gives an empty list, so callers need no separate check for keys that have no
// other names. The identity itself is not added to the result; it appears only where a row lists
// it, as "Home" does in lower case.
QStringList keyAliases(const QString &identity)
{
    return aliasTable().value(identity);
}

} // namespace qv
