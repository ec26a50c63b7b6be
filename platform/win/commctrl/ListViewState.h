// The list view's state and the pieces its message, painting and input
// files share.
#pragma once

#include "platform/win/commctrl/commctrl.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::cc::lv {

struct Item {
    // [0] is the label, then by subitem. A row with no text of its own (a
    // callback or empty label, no subitem texts) keeps none: most rows of a
    // large owner-drawn list are such rows.
    std::vector<std::u16string> texts;
    const std::u16string& Label() const
    {
        static const std::u16string none;
        return texts.empty() ? none : texts[0];
    }
    void SetLabel(std::u16string text)
    {
        if (texts.empty()) {
            if (text.empty()) return;
            texts.emplace_back();
        }
        texts[0] = std::move(text);
    }
    int image = 0;
    LPARAM lParam = 0;
    UINT state = 0;
    int indent = 0;
    bool textCallback = false;
    void* block = nullptr; // the ItemStore block that holds the row
};

// The rows of a list. Rows sit in blocks of a few hundred, so that a row
// inserted or deleted in the middle moves only its block's rows, and a row is
// found by its lParam through an index instead of a walk over every row.
class ItemStore {
public:
    ItemStore();
    ~ItemStore();
    ItemStore(const ItemStore&) = delete;
    ItemStore& operator=(const ItemStore&) = delete;

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Item& operator[](size_t i);
    const Item& operator[](size_t i) const;
    void insert(size_t at, Item&& item);
    void erase(size_t at);
    void clear();
    void resize(size_t n, const Item& blank);
    // Puts the rows in the order given (a permutation of the row indexes).
    void reorder(const std::vector<int>& order);
    void setParam(size_t i, LPARAM lParam);
    // The first row at or after `from` whose lParam is `lParam`, -1 for none.
    int findParam(LPARAM lParam, size_t from) const;

private:
    struct Block;
    struct Slot;
    size_t locate(size_t i, size_t* offset) const;
    void renumber(size_t fromBlock);
    void split(size_t b);
    void indexAdd(Item* item);
    void indexRemove(Item* item);
    size_t indexOf(const Item* item) const;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::vector<size_t> starts_;
    size_t count_ = 0;
    std::unique_ptr<std::unordered_map<LPARAM, Slot>> byParam_;
};

struct Column {
    int fmt = LVCFMT_LEFT;
    int width = 60;
    int subItem = 0;
};

struct State {
    ItemStore items;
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
    // Row height an owner-drawn report list got from its owner (WM_MEASUREITEM), 0 until asked.
    int measuredH = 0;
};

State* StateOf(HWND hwnd);
DWORD StyleOf(HWND hwnd);
DWORD ViewOf(HWND hwnd);
int Count(const State* s);
bool Valid(const State* s, int i);

// Geometry (ListViewPaint.cpp)
// The style, client area, cell size and header height of a list, read at
// once for work that needs them several times.
struct Metrics {
    DWORD style = 0;
    DWORD view = 0;
    RECT client{};
    int cx = 0, cy = 0;
    int header = 0;
};
Metrics Measure(HWND hwnd, const State* s);
int RowHeight(HWND hwnd, const State* s);
// An owner-drawn report list asks its owner for the row height.
void MeasureRows(HWND hwnd, State* s);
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
// Repaints row i and every row below it (a row came or went there).
void InvalidateFrom(HWND hwnd, const State* s, int i);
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
