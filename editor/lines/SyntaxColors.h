// The syntax colour scheme: one process-wide map from lower-case element name
// to CSyntaxColorItem, with the built-in elements the editor refers to
// directly.
//
// Elements are never deleted while the program runs: colour ranges and keyword
// maps point at them. Replacing an element under a name (SetSyntaxColor)
// re-points every registered keyword map and retires the old element until
// the scheme is cleared at exit.
#pragma once

#include "platform/base/windef.h"

class CMapStringToPtr;
class CSyntaxColorItem;

// System colours the scheme's defaults follow; the windowing layer installs
// its GetSysColor here. Index 5 is the window colour, 8 the window text.
constexpr int kSysColorWindow = 5;
constexpr int kSysColorWindowText = 8;
extern COLORREF (*g_pfnSyntaxSysColor)(int index);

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

// Syntax colouring on ("StyleOn"): when off every range paints in the system
// window and window-text colours.
extern bool g_bStyleOn;
