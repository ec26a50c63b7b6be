// The scheme's fonts and colours and SyntaxColors.bin.
#include "app/shared/UnreadableDataFile.h"
#include "app/shell/AppFolders.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "platform/base/collections.h"
#include "platform/base/fileops.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CFile.h"

#include <algorithm>

LOGFONTW g_editorLogFont;
LOGFONTW g_printerLogFont;
LOGFONTW g_outputLogFont;
EditorCharFormat g_editorCharFormat;
EditorCharFormat g_printerCharFormat;
EditorCharFormat g_outputCharFormat;
COLORREF g_selectionTextColor;
COLORREF g_selectionBackColor;
COLORREF g_lastWindowTextColor;

namespace {

// The version SaveSyntaxColors writes and the highest ReadSyntaxColors accepts. Fields carry no
// tags and are told apart by order alone, so a change in what is stored needs a new number here
// and a branch for older files in ReadSyntaxColors.
constexpr int kFileVersion = 6;
constexpr int kScreenDpi = 96;
constexpr DWORD kEffectBold = 0x1;
constexpr DWORD kEffectItalic = 0x2;
constexpr DWORD kEffectUnderline = 0x4;
constexpr DWORD kEffectStrikeOut = 0x8;

// Runs the defaults during static initialisation, so fonts and colours are filled in before main
// even if no settings file is ever read. The comma expression only serves to give the call a value
// to initialise with.
const bool s_defaultsMade = (InitSyntaxColorDefaults(), true);

void CopyFace(WCHAR (&face)[LF_FACESIZE], const CString& name)
{
    // One place is kept back for the terminating 0. The rest of the array is cleared too, so
    // nothing of a longer earlier name stays behind.
    const int n = std::min(name.GetLength(), LF_FACESIZE - 1);
    std::copy_n(static_cast<LPCTSTR>(name), n, face);
    std::fill(face + n, face + LF_FACESIZE, WCHAR(0));
}

// A face name as a string; a longer one read is cut to fit.
void SerializeFace(CArchive& ar, WCHAR (&face)[LF_FACESIZE])
{
    if (ar.IsStoring()) {
        // A face without a 0 ends at the end of the array, so the search cannot run past it.
        const WCHAR* end = std::find(std::begin(face), std::end(face), WCHAR(0));
        ar << CString(face, static_cast<int>(end - face));
    } else {
        CString name;
        ar >> name;
        CopyFace(face, name);
    }
}

CString FileOf(LPCTSTR path) { return path ? CString(path) : g_dataPath + u"/SyntaxColors.bin"; }

// An element read from the file: an element already made under its key (a
// colour range may point at it) takes the values read.
void EnterLoaded(CString key, CSyntaxColorItem* item)
{
    key.MakeLower();
    CMapStringToPtr& map = SyntaxColorMap();
    void* value = nullptr;
    if (map.Lookup(key, value) && value) {
        auto* existing = static_cast<CSyntaxColorItem*>(value);
        // The assignment copies the whole element, so the mark is saved and put back: an element
        // already asked for in this run must not lose it to the file, or
        // RemoveUnregisteredSyntaxColors could take it out.
        const int registered = existing->m_nRegistered;
        *existing = *item;
        existing->m_nRegistered = registered;
        // Only its values were needed. In the other branch the map keeps the item itself, so the
        // caller gives up ownership either way.
        delete item;
        return;
    }
    map.SetAt(key, item);
}

// False for a version this program did not write.
bool ReadSyntaxColors(CArchive& ar)
{
    int version = 0;
    ar >> version;
    if (version < 1 || version > kFileVersion) return false;
    // Newer versions added fields, and the output font, the latest, comes first in the file. A
    // version 1 file has only elements after its number; versions below 6 leave the output font as
    // it was.
    if (version >= 6) {
        SerializeLogFont(ar, g_outputLogFont);
        SerializeCharFormat(ar, g_outputCharFormat);
    }
    if (version >= 4) SerializeLogFont(ar, g_editorLogFont);
    if (version >= 2) {
        SerializeCharFormat(ar, g_editorCharFormat, version >= 3);
        // Versions 2 and 3 hold no logical font for the editor, so it is derived from the
        // character format just read.
        if (version < 4) g_editorLogFont = LogFontFromCharFormat(g_editorCharFormat);
    }
    if (version >= 5) {
        SerializeLogFont(ar, g_printerLogFont);
        SerializeCharFormat(ar, g_printerCharFormat);
    } else {
        // Before version 5 there was no printer font in the file; it follows the editor font,
        // which must therefore be settled by now.
        g_printerLogFont = g_editorLogFont;
        g_printerCharFormat = g_editorCharFormat;
    }
    if (version >= 2) {
        int last = 0, text = 0, back = 0;
        ar >> last >> text >> back;
        g_lastWindowTextColor = static_cast<COLORREF>(last);
        g_selectionTextColor = static_cast<COLORREF>(text);
        g_selectionBackColor = static_cast<COLORREF>(back);
        // A selection drawn in one colour on itself would be invisible.
        if (g_selectionTextColor == g_selectionBackColor) {
            // Inverts the system colours and masks off the top byte: black text on a white window
            // gives a white selection text (0xFFFFFF) on black (0).
            g_selectionTextColor = ~vesk::gdi::SysColor(COLOR_WINDOWTEXT) & 0x00FFFFFF;
            g_selectionBackColor = ~vesk::gdi::SysColor(COLOR_WINDOW) & 0x00FFFFFF;
        }
    }
    for (;;) {
        CString key;
        ar >> key;
        // An empty key ends the list; SaveSyntaxColors writes one after the last element.
        if (key.IsEmpty()) break;
        auto* item = new CSyntaxColorItem;
        // The item belongs to nobody until EnterLoaded takes it, so a read that fails halfway has
        // to free it before passing the exception on.
        try {
            item->Serialize(ar);
        } catch (...) {
            delete item;
            throw;
        }
        EnterLoaded(key, item);
    }
    return true;
}

} // namespace

void InitSyntaxColorDefaults()
{
    const COLORREF text = vesk::gdi::SysColor(COLOR_WINDOWTEXT);
    g_editorCharFormat = EditorCharFormat{};
    g_editorCharFormat.cbSize = sizeof(EditorCharFormat);
    g_editorCharFormat.dwMask = 0xE000000F;
    // In twips, twentieths of a point: 180 is 9 points, which LogFontFromCharFormat turns into a
    // height of -12.
    g_editorCharFormat.yHeight = 180;
    g_editorCharFormat.crTextColor = text;
    g_editorCharFormat.bPitchAndFamily = 0x31;
    CopyFace(g_editorCharFormat.szFaceName, CString(u"Courier New"));
    // The editor format must be complete here, as the logical font is derived from it and the
    // printer and output fonts are copies of both.
    g_editorLogFont = LogFontFromCharFormat(g_editorCharFormat);
    g_printerLogFont = g_outputLogFont = g_editorLogFont;
    g_printerCharFormat = g_outputCharFormat = g_editorCharFormat;
    g_selectionTextColor = vesk::gdi::SysColor(COLOR_WINDOW);
    g_selectionBackColor = text;
    g_lastWindowTextColor = text;
}

LOGFONTW LogFontFromCharFormat(const EditorCharFormat& format)
{
    LOGFONTW font{};
    // Twips to screen pixels, as a character height.
    font.lfHeight = -static_cast<LONG>((static_cast<long long>(format.yHeight) * kScreenDpi + 720) / 1440);
    font.lfWeight = (format.dwEffects & kEffectBold) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (format.dwEffects & kEffectItalic) ? 1 : 0;
    font.lfUnderline = (format.dwEffects & kEffectUnderline) ? 1 : 0;
    font.lfStrikeOut = (format.dwEffects & kEffectStrikeOut) ? 1 : 0;
    font.lfCharSet = format.bCharSet;
    font.lfPitchAndFamily = format.bPitchAndFamily;
    std::copy(std::begin(format.szFaceName), std::end(format.szFaceName), font.lfFaceName);
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    return font;
}

// The archive's direction decides whether the font is written or filled. Both branches must name
// the same fields in the same order and width, as a mismatch would shift whatever follows in the
// file.
void SerializeLogFont(CArchive& ar, LOGFONTW& font)
{
    if (ar.IsStoring()) {
        ar << static_cast<int>(font.lfHeight) << static_cast<int>(font.lfWidth) << static_cast<int>(font.lfEscapement)
           << static_cast<int>(font.lfOrientation) << static_cast<int>(font.lfWeight);
        ar << font.lfItalic << font.lfUnderline << font.lfStrikeOut << font.lfCharSet << font.lfOutPrecision
           << font.lfClipPrecision << font.lfQuality << font.lfPitchAndFamily;
        SerializeFace(ar, font.lfFaceName);
        return;
    }
    int height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    ar >> height >> width >> escapement >> orientation >> weight;
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    ar >> font.lfItalic >> font.lfUnderline >> font.lfStrikeOut >> font.lfCharSet >> font.lfOutPrecision >>
        font.lfClipPrecision >> font.lfQuality >> font.lfPitchAndFamily;
    SerializeFace(ar, font.lfFaceName);
}

// With withEffects false the effects are left out of the stream, as in version 2 files, and a load
// sets them to 0. cbSize is not stored, so a load leaves it as it was.
void SerializeCharFormat(CArchive& ar, EditorCharFormat& format, bool withEffects)
{
    if (ar.IsStoring()) {
        ar << static_cast<int>(format.dwMask);
        if (withEffects) ar << static_cast<int>(format.dwEffects);
        ar << static_cast<int>(format.yHeight) << static_cast<int>(format.yOffset) << format.bCharSet
           << format.bPitchAndFamily << static_cast<int>(format.crTextColor);
        SerializeFace(ar, format.szFaceName);
        return;
    }
    // The signed int is just the stored form of the DWORD and colour fields; the casts below bring
    // back the same 32 bits.
    int mask = 0, effects = 0, height = 0, offset = 0, color = 0;
    ar >> mask;
    if (withEffects) ar >> effects;
    ar >> height >> offset >> format.bCharSet >> format.bPitchAndFamily >> color;
    format.dwMask = static_cast<DWORD>(mask);
    format.dwEffects = static_cast<DWORD>(effects);
    format.yHeight = height;
    format.yOffset = offset;
    format.crTextColor = static_cast<COLORREF>(color);
    SerializeFace(ar, format.szFaceName);
}

void LoadSyntaxColors(LPCTSTR path)
{
    CFile file;
    // A file that cannot be opened is no error: the fonts and colours stay as they are and the
    // built-in elements are still made below.
    if (file.Open(FileOf(path), CFile::modeRead | CFile::shareDenyWrite)) {
        bool whole = false;
        try {
            CArchive ar(&file, CArchive::load);
            ar.m_strFileName = file.GetFilePath();
            // Stays false for an unknown version, for a failed end check and when an exception
            // skips the assignment; each of these sets the file aside.
            whole = ReadSyntaxColors(ar) && ArchiveReadToEnd(ar);
        } catch (CException* e) {
            // A damaged file keeps what was read before the damage.
            e->Delete();
        }
        // The archive has already gone with the try block, so the file can be closed before it is
        // set aside.
        file.Close();
        if (!whole) SetUnreadableDataFileAside(FileOf(path), u"what was read before the damage and the defaults are used");
    }
    EnsureBuiltinSyntaxColors();
    const COLORREF text = vesk::gdi::SysColor(COLOR_WINDOWTEXT);
    // The system text colour changed since it was last noted, so the editor's text follows it. The
    // printer and output formats keep theirs.
    if (text != g_lastWindowTextColor) {
        g_lastWindowTextColor = text;
        g_editorCharFormat.crTextColor = text;
        CSyntaxColorItem* plain = SyntaxPlainText();
        // A plain text colour of 0 is kept; another value is replaced by the new system colour.
        if (plain && plain->m_color != 0) plain->m_color = text;
    }
}

void SaveSyntaxColors(LPCTSTR path)
{
    // Written beside the file and moved over it only when complete, so that
    // a failed save (a full disk) leaves the old settings whole.
    const CString target = FileOf(path);
    const CString partial = target + u".saving";
    bool complete = false;
    {
        CFile file;
        // Nothing has touched the target yet, so giving up here keeps the old settings.
        if (!file.Open(partial, CFile::modeCreate | CFile::modeWrite)) return;
        try {
            CArchive ar(&file, CArchive::store);
            // From here on the order has to match what ReadSyntaxColors expects of the current
            // version.
            ar << kFileVersion;
            SerializeLogFont(ar, g_outputLogFont);
            SerializeCharFormat(ar, g_outputCharFormat);
            SerializeLogFont(ar, g_editorLogFont);
            SerializeCharFormat(ar, g_editorCharFormat);
            SerializeLogFont(ar, g_printerLogFont);
            SerializeCharFormat(ar, g_printerCharFormat);
            ar << static_cast<int>(g_lastWindowTextColor) << static_cast<int>(g_selectionTextColor)
               << static_cast<int>(g_selectionBackColor);
            CMapStringToPtr& map = SyntaxColorMap();
            for (auto* pair = map.PGetFirstAssoc(); pair; pair = map.PGetNextAssoc(pair)) {
                if (!pair->value) continue;
                ar << pair->key;
                static_cast<CSyntaxColorItem*>(pair->value)->Serialize(ar);
            }
            ar << CString();
            // Closing flushes what the archive still buffers, so it belongs inside the try: a
            // write that fails only now must still keep complete false.
            ar.Close();
            file.Close();
            complete = true;
        } catch (CException* e) {
            e->Delete();
        }
    }
    // The inner block has ended, so the file object is gone before the move. If writing or moving
    // failed, the partial file is deleted and the old one stays.
    if (!complete || !MoveFileEx(partial, target, MOVEFILE_REPLACE_EXISTING)) DeleteFile(partial);
}
