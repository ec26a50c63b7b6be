/*
 * Turns image ids into files and keeps what was loaded from them. MarginGlyph fills the whole slot
 * array on first use and answers from it until FreeMarginGlyphs empties it, while LoadEditorCursor
 * keeps cursors by id. The array owns its bitmaps, so a handle from MarginGlyph must not be
 * deleted by the caller or used after a reload or a free.
 */
#include "editor/lines/MarginGlyphs.h"

#include "app/shell/AppFolders.h"
#include "platform/gdi/wingdi.h"

#include <map>

namespace {

struct ImageFile {
    int id;
    const char16_t* file;
};

constexpr ImageFile kImageFiles[] = {
    {IDB_BREAKPOINT, u"Breakpoint.png"},
    {IDB_BREAKPOINT_MASK, u"BreakpointMask.png"},
    {IDB_DISABLED_BREAKPOINT, u"DisabledBreakpoint.png"},
    {IDB_DISABLED_BREAKPOINT_MASK, u"DisabledBreakpointMask.png"},
    {IDB_EXECUTION_LINE, u"ExecutionLine.png"},
    {IDB_EXECUTION_LINE_MASK, u"ExecutionLineMask.png"},
    {IDB_FOLD_EXPANDED, u"FoldExpanded.png"},
    {IDB_FOLD_EXPANDED_MASK, u"FoldExpandedMask.png"},
    {IDB_FOLD_FOLDED, u"FoldFolded.png"},
    {IDB_FOLD_FOLDED_MASK, u"FoldFoldedMask.png"},
    {IDC_MARGIN, u"MarginCursor.png"},
    {IDC_PAN_DOWN, u"PanDownCursor.png"},
    {IDC_PAN_ORIGIN, u"PanOriginCursor.png"},
    {IDC_PAN_LEFT, u"PanLeftCursor.png"},
    {IDC_PAN_RIGHT, u"PanRightCursor.png"},
    {IDC_PAN_UP, u"PanUpCursor.png"},
};

// The glyph array in slot order: image, mask, image, mask, ...
constexpr int kGlyphIds[kMarginGlyphCount] = {
    IDB_BREAKPOINT,  IDB_BREAKPOINT_MASK,    IDB_DISABLED_BREAKPOINT, IDB_DISABLED_BREAKPOINT_MASK,
    IDB_EXECUTION_LINE, IDB_EXECUTION_LINE_MASK, IDB_FOLD_EXPANDED,    IDB_FOLD_EXPANDED_MASK,
    IDB_FOLD_FOLDED, IDB_FOLD_FOLDED_MASK,
};

struct Glyphs {
    HBITMAP bitmaps[kMarginGlyphCount] = {};
    bool loaded = false;
};

// Kept until the process ends: the layer's handle table may be gone before
// a static destructor would run.
Glyphs& TheGlyphs()
{
    static Glyphs* glyphs = new Glyphs;
    return *glyphs;
}

} // namespace

CString EditorImagesFolder() { return g_installPath + u"/Images"; }

CString EditorImagePath(int id, LPCTSTR folder)
{
    for (const ImageFile& image : kImageFiles) {
        if (image.id == id) return (folder ? CString(folder) : EditorImagesFolder()) + u"/" + image.file;
    }
    return CString();
}

bool LoadMarginGlyphs(LPCTSTR folder)
{
    // The old bitmaps are deleted before their slots are overwritten; this also clears the loaded
    // flag, so it has to come before the flag is set.
    FreeMarginGlyphs();
    Glyphs& glyphs = TheGlyphs();
    // Set whatever the outcome, so missing files are not looked for again at each paint; their
    // slots stay null until the next load.
    glyphs.loaded = true;
    bool all = true;
    for (int slot = 0; slot < kMarginGlyphCount; ++slot) {
        const CString path = EditorImagePath(kGlyphIds[slot], folder);
        glyphs.bitmaps[slot] = static_cast<HBITMAP>(LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        // One failure makes the result false, yet the remaining slots are still loaded.
        all = all && glyphs.bitmaps[slot];
    }
    return all;
}

void FreeMarginGlyphs()
{
    Glyphs& glyphs = TheGlyphs();
    for (HBITMAP& bitmap : glyphs.bitmaps) {
        if (bitmap) DeleteObject(bitmap);
        bitmap = nullptr;
    }
    // Lets the next MarginGlyph call load the set again, from the Images folder.
    glyphs.loaded = false;
}

HBITMAP MarginGlyph(int slot)
{
    if (slot < 0 || slot >= kMarginGlyphCount) return nullptr;
    Glyphs& glyphs = TheGlyphs();
    // A set already loaded from another folder is kept as it is.
    if (!glyphs.loaded) LoadMarginGlyphs();
    return glyphs.bitmaps[slot];
}

HCURSOR LoadEditorCursor(int id)
{
    static std::map<int, HCURSOR> cursors;
    auto it = cursors.find(id);
    if (it != cursors.end()) return it->second;
    const CString path = EditorImagePath(id);
    // An id without an entry in kImageFiles has an empty path and gives null without a file being
    // tried.
    HCURSOR cursor = path.IsEmpty() ? nullptr : LoadCursorFromFile(path);
    // A missing file is looked for again next time.
    if (cursor) cursors[id] = cursor;
    return cursor;
}
