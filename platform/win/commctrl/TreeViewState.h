// The tree view's items and state, shared by its message, painting and
// input files.
#pragma once

#include "platform/win/commctrl/commctrl.h"

#include <string>
#include <unordered_set>
#include <vector>

struct TreeItem {
    TreeItem* parent = nullptr;
    TreeItem* first = nullptr; // first child
    TreeItem* last = nullptr;  // last child
    TreeItem* prev = nullptr;
    TreeItem* next = nullptr;
    std::u16string text;
    bool textCallback = false;
    int image = 0;
    int selImage = 0;
    UINT state = 0;
    int children = 0; // cChildren: 0, 1, or I_CHILDRENCALLBACK
    bool childrenSet = false;
    LPARAM lParam = 0;
    int level = 0;
    int visIndex = -1; // row among the visible items, -1 when hidden
};

namespace vesk::cc::tv {

struct State {
    TreeItem root; // never shown; its children are the top-level items
    std::unordered_set<TreeItem*> live;
    std::vector<TreeItem*> visible; // rows in order, rebuilt when dirty
    bool dirty = true;
    TreeItem* caret = nullptr;
    TreeItem* drop = nullptr;
    TreeItem* hot = nullptr;
    TreeItem* insertMark = nullptr;
    bool insertAfter = false;
    int top = 0; // first visible row
    int scrollX = 0;
    int indent = 19;
    int itemHeight = 0; // 0: from the font
    HIMAGELIST images = nullptr, stateImages = nullptr;
    COLORREF bk = CLR_DEFAULT, text = CLR_DEFAULT;
    HFONT font = nullptr;
    HFONT boldFont = nullptr;
    // The height of the font rows are measured with, and that font: every
    // insertion lays the scroll bar out, and measuring takes a device context.
    mutable HFONT measuredFont = nullptr;
    mutable int measuredFontHeight = 0;
    bool hasFocus = false;
    HWND edit = nullptr;
    TreeItem* editItem = nullptr;
    bool editEnding = false;
    TreeItem* dragItem = nullptr;
    bool dragRight = false;
    POINT dragStart{};
    std::u16string typed;
    DWORD typedTime = 0;
    bool inScrollUpdate = false;
};

State* StateOf(HWND hwnd);
DWORD StyleOf(HWND hwnd);
bool Live(const State* s, HTREEITEM h);

// Model (TreeView.cpp)
bool HasChildren(HWND hwnd, State* s, TreeItem* it);
std::u16string TextOf(HWND hwnd, State* s, TreeItem* it);
int ImageOf(HWND hwnd, State* s, TreeItem* it, bool selected);
bool Expand(HWND hwnd, State* s, TreeItem* it, UINT code, bool notify = true);
bool Select(HWND hwnd, State* s, TreeItem* it, UINT action);
TreeItem* NextVisible(State* s, TreeItem* it);
TreeItem* PrevVisible(State* s, TreeItem* it);
LRESULT NotifyTree(HWND hwnd, UINT code, UINT action, TreeItem* oldItem, TreeItem* newItem, POINT pt = {});

// Geometry and painting (TreeViewPaint.cpp)
void Rebuild(State* s);
int RowHeight(HWND hwnd, const State* s);
int RowsPerPage(HWND hwnd, const State* s);
int ContentLeft(HWND hwnd, const State* s, const TreeItem* it);
bool ItemRect(HWND hwnd, State* s, TreeItem* it, bool textOnly, RECT* r);
TreeItem* HitTest(HWND hwnd, State* s, TVHITTESTINFO* ht);
void UpdateScroll(HWND hwnd, State* s);
void SetTop(HWND hwnd, State* s, int top);
bool EnsureVisible(HWND hwnd, State* s, TreeItem* it);
void InvalidateItem(HWND hwnd, State* s, TreeItem* it);
// Lays a new childless item that is shown into the rows in place, without
// laying every row out again, and repaints what that changes on the page;
// false (nothing done) when the rows are not laid out.
bool AddRow(HWND hwnd, State* s, TreeItem* it);
void Paint(HWND hwnd, State* s, HDC dc);
int TextWidth(HWND hwnd, State* s, TreeItem* it);
HIMAGELIST CreateDragImage(HWND hwnd, State* s, TreeItem* it);

// Input and label editing (TreeViewInput.cpp)
bool HandleInput(HWND hwnd, State* s, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
HWND BeginEdit(HWND hwnd, State* s, TreeItem* it);
void EndEdit(HWND hwnd, State* s, bool commit);

} // namespace vesk::cc::tv
