// The list view's state and the pieces its message, painting and input
// files share.
#pragma once

#include "platform/win/commctrl/commctrl.h"

#include <string>
#include <vector>

namespace vesk::cc::lv {

struct Item {
    std::vector<std::u16string> texts; // [0] is the label, then by subitem
    int image = 0;
    LPARAM lParam = 0;
    UINT state = 0;
    int indent = 0;
    bool textCallback = false;
};

struct Column {
    int fmt = LVCFMT_LEFT;
    int width = 60;
    int subItem = 0;
};

struct State {
    std::vector<Item> items;
    std::vector<Column> cols;
    HWND header = nullptr;
    HWND edit = nullptr;
    int editItem = -1;
    bool editEnding = false;
    HIMAGELIST images[3] = {};
    COLORREF bk = CLR_DEFAULT, text = CLR_DEFAULT, textBk = CLR_DEFAULT;
    DWORD exStyle = 0;
    int focus = -1;
    int mark = -1; // selection mark: the anchor of shift-selection
    int hot = -1;
    int top = 0;     // first row (report), first column (list), first grid row (icons)
    int scrollX = 0; // pixels, report view
    int listWidth = 0; // column width of the list view, 0 until set
    int headerH = 0;
    bool inScrollUpdate = false;
    HFONT font = nullptr;
    bool hasFocus = false;
    int dragItem = -1;
    POINT dragStart{};
    std::u16string typed;
    DWORD typedTime = 0;
};

State* StateOf(HWND hwnd);
DWORD StyleOf(HWND hwnd);
DWORD ViewOf(HWND hwnd);
int Count(const State* s);
bool Valid(const State* s, int i);

// Geometry (ListViewPaint.cpp)
int RowHeight(HWND hwnd, const State* s);
int HeaderHeight(HWND hwnd, const State* s);
int TotalWidth(const State* s);
void CellSize(HWND hwnd, const State* s, int* cx, int* cy);
int PerColumn(HWND hwnd, const State* s); // list view: rows in a column
int PerRow(HWND hwnd, const State* s);    // icon views: cells in a row
RECT BoundsOf(HWND hwnd, const State* s, int i);
BOOL ItemRect(HWND hwnd, const State* s, int i, int code, RECT* r);
BOOL SubItemRect(HWND hwnd, const State* s, int i, int sub, int code, RECT* r);
int HitTest(HWND hwnd, const State* s, LVHITTESTINFO* ht, bool sub);
int CountPerPage(HWND hwnd, const State* s);
void UpdateScroll(HWND hwnd, State* s);
void SetTop(HWND hwnd, State* s, int top);
void EnsureVisible(HWND hwnd, State* s, int i);
void InvalidateItem(HWND hwnd, const State* s, int i);
void Paint(HWND hwnd, State* s, HDC dc);
void LayoutHeader(HWND hwnd, State* s);
int StringWidth(HWND hwnd, const State* s, const std::u16string& text);
std::u16string TextOf(HWND hwnd, const State* s, int i, int sub);
int ImageOf(HWND hwnd, const State* s, int i);
HIMAGELIST CreateDragImage(HWND hwnd, State* s, int i, POINT* origin);

// State changes with notifications (ListView.cpp)
bool SetState(HWND hwnd, State* s, int i, UINT state, UINT mask);
void SelectOnly(HWND hwnd, State* s, int i);
void SelectRange(HWND hwnd, State* s, int from, int to, bool keepOthers);
void SetFocusItem(HWND hwnd, State* s, int i);
LRESULT NotifyListView(HWND hwnd, UINT code, int item, int sub = 0, POINT pt = {}, UINT changed = 0, UINT newState = 0,
                       UINT oldState = 0);

// Input and label editing (ListViewInput.cpp)
bool HandleInput(HWND hwnd, State* s, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
HWND BeginEdit(HWND hwnd, State* s, int i);
void EndEdit(HWND hwnd, State* s, bool commit);

} // namespace vesk::cc::lv
