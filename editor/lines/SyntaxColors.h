// The syntax colour scheme: one process-wide map from lower-case element name
// to CSyntaxColorItem, the built-in elements the editor refers to directly,
// the three fonts of the program (editor, printer, output panel) and the
// selection colours, kept in SyntaxColors.bin in the data folder.
//
// Elements are never deleted while the program runs: colour ranges and keyword
// maps point at them. Replacing an element under a name (SetSyntaxColor)
// re-points every registered keyword map and retires the old element until
// the scheme is cleared at exit.
#pragma once

#include "platform/base/windef.h"
#include "platform/gdi/gdidefs.h"

class CArchive;
class CMapStringToPtr;
class CSyntaxColorItem;

// The rich-edit character format the font dialogs work on (size 92).
struct EditorCharFormat {
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight;
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    WCHAR szFaceName[LF_FACESIZE];
};

extern LOGFONTW g_editorLogFont;
extern LOGFONTW g_printerLogFont;
extern LOGFONTW g_outputLogFont;
extern EditorCharFormat g_editorCharFormat;
extern EditorCharFormat g_printerCharFormat;
extern EditorCharFormat g_outputCharFormat;
extern COLORREF g_selectionTextColor;
extern COLORREF g_selectionBackColor;
extern COLORREF g_lastWindowTextColor;

// Syntax colouring on ("StyleOn"): when off every range paints in the system
// window and window-text colours.
extern bool g_bStyleOn;

// Static construction: the default fonts and colours.
void InitSyntaxColorDefaults();
// The logical font the font dialog makes of a character format.
LOGFONTW LogFontFromCharFormat(const EditorCharFormat& format);

// The element of that name (any case), or null; a found element counts as
// registered from then on.
CSyntaxColorItem* FindSyntaxColor(LPCTSTR name);
CSyntaxColorItem* GetSyntaxColor(DWORD typeBits, LPCTSTR name, LPCTSTR displayName);
void SetSyntaxColor(CSyntaxColorItem* element, LPCTSTR name);
void ClearSyntaxColors();
// Takes the elements that nothing asked for since start-up out of the scheme
// (the syntax colour dialog lists only the others); keyword maps lose their
// entries for them, and colour ranges keep a live element until the program
// ends. Returns how many went.
int RemoveUnregisteredSyntaxColors();
// Makes sure of the built-in elements and refreshes the direct references.
void EnsureBuiltinSyntaxColors();
CMapStringToPtr& SyntaxColorMap();

// Keyword maps whose values are elements; SetSyntaxColor re-points them.
void RegisterKeywordMap(CMapStringToPtr* map);
void UnregisterKeywordMap(CMapStringToPtr* map);

// Default colour and stored type bits of an element requested with these bits.
void DefaultSyntaxColor(DWORD typeBits, COLORREF* color, DWORD* storedBits);

// The built-in elements (made on first use).
CSyntaxColorItem* SyntaxPlainText();
CSyntaxColorItem* SyntaxBackgroundWindow();

// SyntaxColors.bin in the data folder (another path when given).
void LoadSyntaxColors(LPCTSTR path = nullptr);
void SaveSyntaxColors(LPCTSTR path = nullptr);
// The archive forms of a logical font and of a character format.
void SerializeLogFont(CArchive& ar, LOGFONTW& font);
void SerializeCharFormat(CArchive& ar, EditorCharFormat& format, bool withEffects = true);
