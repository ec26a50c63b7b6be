// What the HTML tags read and look up while they scan, shared by their
// scanners.
#pragma once

#include "languages/tags/CLangTag.h"

class CMapStringToPtr;
class CSyntaxColorItem;

namespace htmltags {

// A view of a Dash template or Dash document type.
bool IsTemplate(const ScanContext& context);
// "XML tag", made when the scheme has none.
CSyntaxColorItem* XmlTagColor();
CString Text(LPCTSTR from, LPCTSTR to);
// '<' plus the characters after it that are neither letters, digits nor blanks.
CString PrefixOf(LPCTSTR from, LPCTSTR to);
CSyntaxColorItem* Lookup(CMapStringToPtr* map, const CString& key);
// Whether the HTML keyword map holds a key ("<%", "<?", "<PRE"…).
bool IsKeyword(LPCTSTR key);
// The element of a key in the HTML keyword map; null when absent.
CSyntaxColorItem* KeywordColor(LPCTSTR key);
void SkipBlanksAndControls(ScanContext& context);
// Colours a server marker's two-character opener with the key's element,
// passes it and closes the marker: its code starts at the cursor.
void PassMarkerOpener(CLangTag* marker, ScanContext& context, LPCTSTR key);
// Links a server-side block after its marker, enters it into the view's
// sorted list of script blocks and scans it.
void StartServerBlock(CLangTag* block, CLangTag* marker, ScanContext& context);
// A marker's own line keeps its level; the lines inside go one deeper.
int MarkerIndent(CLangTag* marker, ITagView* view, CLineData* line);

} // namespace htmltags
