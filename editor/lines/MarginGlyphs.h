// The images of the editor's margin and the editor's cursors, read from the
// PNG files the program brings in its Images folder (res/Images in the source
// tree). Margin glyph kind k draws bitmap k with bitmap k + 1 as its mask.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"

constexpr int kMarginGlyphCount = 10;
// Slots of the glyph array: the bookmark kinds' images (kind 0 breakpoint,
// 2 disabled breakpoint, 4 execution line) and the fold boxes.
constexpr int kGlyphFoldExpanded = 6;
constexpr int kGlyphFoldFolded = 8;
// The size of the fold box when its image is missing.
constexpr int kFoldGlyphSize = 9;

// The program's image resources by id: margin glyphs and their masks, the
// margin cursor (131) and the panning cursors (134 down, 135 origin, 138
// left, 139 right, 140 up).
enum EditorImageId {
    IDB_EXECUTION_LINE = 225,
    IDB_BREAKPOINT = 226,
    IDB_DISABLED_BREAKPOINT = 227,
    IDB_FOLD_FOLDED = 257,
    IDB_FOLD_EXPANDED = 258,
    IDB_FOLD_FOLDED_MASK = 268,
    IDB_FOLD_EXPANDED_MASK = 269,
    IDB_BREAKPOINT_MASK = 270,
    IDB_DISABLED_BREAKPOINT_MASK = 271,
    IDB_EXECUTION_LINE_MASK = 272,
    IDC_MARGIN = 131,
    IDC_PAN_DOWN = 134,
    IDC_PAN_ORIGIN = 135,
    IDC_PAN_LEFT = 138,
    IDC_PAN_RIGHT = 139,
    IDC_PAN_UP = 140,
};

// The folder the images are read from: the install folder's "Images".
CString EditorImagesFolder();
// The file of an image id in a folder (the Images folder when null); empty
// for an id the program has no image for.
CString EditorImagePath(int id, LPCTSTR folder = nullptr);

// Reads the ten glyph bitmaps from a folder (the Images folder when null),
// replacing those held; true when all were read. A glyph that cannot be read
// stays null and is not drawn.
bool LoadMarginGlyphs(LPCTSTR folder = nullptr);
void FreeMarginGlyphs();
// Glyph slot 0-9, read from the Images folder on first use; null when missing.
HBITMAP MarginGlyph(int slot);

// One of the editor's cursors (IDC_MARGIN, IDC_PAN_*) from the Images folder,
// loaded once; null when its file is missing.
HCURSOR LoadEditorCursor(int id);
