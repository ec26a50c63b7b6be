// The tree view's rows: which items show, where each one is, hit testing,
// scrolling, and painting with lines, buttons, images and custom drawing.
#include "platform/win/commctrl/TreeViewState.h"
#include "platform/win/controls/ControlSupport.h"

#include <algorithm>

namespace vesk::cc::tv {

namespace {

// Turns the tree of linked items into a flat list of rows, then measures, hit tests, scrolls and
// paints from that list. Rebuild fills s->visible in display order when the state is dirty and
// gives each shown item its visIndex; almost everything else derives positions from visIndex,
// s->top and the row height. PartsOf is the one place that splits a row into columns, so hit
// testing, painting and drag images agree on where things are. Painting sends custom-draw
// notifications to the program, which may change the tree, so the code checks Live and dirty again
// after them.
RECT Client(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return rc;
}

SIZE IconSize(HIMAGELIST il)
{
    int cx = 0, cy = 0;
    if (!il || !ImageList_GetIconSize(il, &cx, &cy)) return SIZE{0, 0};
    return SIZE{cx, cy};
}

bool RootLines(HWND hwnd)
{
    DWORD st = StyleOf(hwnd);
    return (st & TVS_LINESATROOT) && (st & (TVS_HASLINES | TVS_HASBUTTONS));
}

// Walks depth first, so an expanded item's children follow it directly and visIndex equals the
// position in s->visible. Under a collapsed item only the direct children are marked hidden;
// deeper ones rely on the HideAll pass in Rebuild.
void AddVisible(State* s, TreeItem* first)
{
    for (TreeItem* it = first; it; it = it->next) {
        it->visIndex = static_cast<int>(s->visible.size());
        s->visible.push_back(it);
        if ((it->state & TVIS_EXPANDED) && it->first) AddVisible(s, it->first);
        else
            for (TreeItem* c = it->first; c; c = c->next) c->visIndex = -1;
    }
}

void HideAll(TreeItem* it)
{
    for (TreeItem* c = it->first; c; c = c->next) {
        c->visIndex = -1;
        HideAll(c);
    }
}

} // namespace

// Does nothing unless dirty is set, so callers can ask for it freely before they use visIndex. The
// old rows are walked first to reset everything below them: if A was collapsed while its child B
// was open, AddVisible resets B but not B's children, which would keep old row numbers. The Live
// test comes before any access because the old list may still hold items that have since been
// removed.
void Rebuild(State* s)
{
    if (!s->dirty) return;
    for (TreeItem* it : s->visible)
        if (s->live.count(it)) HideAll(it);
    s->visible.clear();
    AddVisible(s, s->root.first);
    s->dirty = false;
}

// A set itemHeight wins outright. Otherwise the row is the font height plus 3, raised to fit the
// taller of the two image lists: a 16 pixel font gives 19, and 32 pixel images make it 32. The
// font is measured again only when its handle differs from the cached one.
int RowHeight(HWND hwnd, const State* s)
{
    (void)hwnd;
    if (s->itemHeight > 0) return s->itemHeight;
    const HFONT font = ctl::PaintFont(s->font);
    if (font != s->measuredFont || s->measuredFontHeight <= 0) {
        s->measuredFontHeight = ctl::FontHeight(font);
        s->measuredFont = font;
    }
    int h = s->measuredFontHeight + 3;
    h = std::max<int>(h, IconSize(s->images).cy);
    h = std::max<int>(h, IconSize(s->stateImages).cy);
    return h;
}

// Counts whole rows only: a client height of 100 with 19 pixel rows gives 5, though a sixth row is
// partly in view. The result can be 0 in a very low window, so callers that scroll raise it to 1.
int RowsPerPage(HWND hwnd, const State* s) { return std::max<int>(0, Client(hwnd).bottom / RowHeight(hwnd, s)); }

// The left edge of an item's content, after its indent. With an indent of 19 and lines at the
// root, a level 1 item starts at (1 + 1) * 19 = 38, less the horizontal scroll.
int ContentLeft(HWND hwnd, const State* s, const TreeItem* it)
{
    return (it->level + (RootLines(hwnd) ? 1 : 0)) * s->indent - s->scrollX;
}

int TextWidth(HWND hwnd, State* s, TreeItem* it)
{
    std::u16string t = TextOf(hwnd, s, it);
    if (t.empty()) return 0;
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, ctl::PaintFont(s->font));
    SIZE sz{};
    GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &sz);
    // The old font goes back before the device context is released, so the control's font is not
    // left selected in it.
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return sz.cx;
}

namespace {

struct Parts {
    RECT row, state, icon, label;
    int buttonX; // centre of the button column
};

// Needs a current visIndex, so Rebuild must have run and the item must be shown. Columns are laid
// from left to right, each starting where the last ended. With an indent of 19 and content at 38,
// the button centre is 38 - 9 = 29, inside the indent.
Parts PartsOf(HWND hwnd, State* s, TreeItem* it, bool measure = true)
{
    Parts p{};
    int h = RowHeight(hwnd, s);
    int y = (it->visIndex - s->top) * h;
    p.row = RECT{0, y, Client(hwnd).right, y + h};
    int x = ContentLeft(hwnd, s, it);
    p.buttonX = x - s->indent / 2;
    // Only an item with a state image number gives up room for one; for the others the column has
    // no width and HitTest can never report it.
    SIZE st = it->state & TVIS_STATEIMAGEMASK ? IconSize(s->stateImages) : SIZE{0, 0};
    p.state = RECT{x, y, x + st.cx, y + h};
    x += st.cx;
    SIZE ic = IconSize(s->images);
    p.icon = RECT{x, y, x + ic.cx + (ic.cx ? 3 : 0), y + h};
    x = p.icon.right;
    int w = measure ? TextWidth(hwnd, s, it) : 0;
    // The 4 extra pixels are the label's padding; the text itself is drawn 2 pixels in.
    p.label = RECT{x, y, x + w + 4, y + h};
    return p;
}

} // namespace

// Returns false and leaves *r untouched when the item is hidden under a collapsed parent. A row
// scrolled off the page still succeeds, with a rectangle outside the client area.
bool ItemRect(HWND hwnd, State* s, TreeItem* it, bool textOnly, RECT* r)
{
    Rebuild(s);
    if (it->visIndex < 0) return false;
    Parts p = PartsOf(hwnd, s, it);
    *r = textOnly ? p.label : p.row;
    return true;
}

TreeItem* HitTest(HWND hwnd, State* s, TVHITTESTINFO* ht)
{
    Rebuild(s);
    RECT rc = Client(hwnd);
    POINT pt = ht->pt;
    ht->flags = 0;
    ht->hItem = nullptr;
    if (pt.y < 0) ht->flags |= TVHT_ABOVE;
    if (pt.y >= rc.bottom) ht->flags |= TVHT_BELOW;
    if (pt.x < 0) ht->flags |= TVHT_TOLEFT;
    if (pt.x >= rc.right) ht->flags |= TVHT_TORIGHT;
    // Outside the client area the flags can combine, such as above and to the left, and no item is
    // reported.
    if (ht->flags) return nullptr;
    int row = s->top + pt.y / RowHeight(hwnd, s);
    if (row < 0 || row >= static_cast<int>(s->visible.size())) {
        ht->flags = TVHT_NOWHERE;
        return nullptr;
    }
    TreeItem* it = s->visible[static_cast<size_t>(row)];
    Parts p = PartsOf(hwnd, s, it);
    bool button = (StyleOf(hwnd) & TVS_HASBUTTONS) && (it->level > 0 || RootLines(hwnd)) && HasChildren(hwnd, s, it);
    // The button is tested first because it lies in the indent, which the next test would
    // otherwise claim. The target is 11 pixels wide, 5 on each side of the centre, and spans the
    // full height of the row.
    if (button && std::abs(pt.x - p.buttonX) <= 5) ht->flags = TVHT_ONITEMBUTTON;
    else if (pt.x < p.state.left) ht->flags = TVHT_ONITEMINDENT;
    else if (pt.x < p.state.right) ht->flags = TVHT_ONITEMSTATEICON;
    else if (pt.x < p.icon.right) ht->flags = TVHT_ONITEMICON;
    else if (pt.x < p.label.right) ht->flags = TVHT_ONITEMLABEL;
    else ht->flags = TVHT_ONITEMRIGHT;
    ht->hItem = it;
    return it;
}

void UpdateScroll(HWND hwnd, State* s)
{
    // Setting the scroll bar can show or hide it, which resizes the client area and may lead back
    // here; the flag stops that recursion.
    if (s->inScrollUpdate || (StyleOf(hwnd) & TVS_NOSCROLL)) return;
    s->inScrollUpdate = true;
    Rebuild(s);
    int n = static_cast<int>(s->visible.size());
    int page = std::max(1, RowsPerPage(hwnd, s));
    // The last page stays full: with 50 rows and 10 to a page, top can be at most 40. The range
    // below ends at n - 1 because a Windows scroll bar subtracts the page itself and arrives at
    // the same limit.
    s->top = std::clamp(s->top, 0, std::max(0, n - page));
    SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, 0, n - 1, static_cast<UINT>(page), s->top, 0};
    SetScrollInfo(hwnd, SB_VERT, &v, TRUE);
    s->inScrollUpdate = false;
}

void SetTop(HWND hwnd, State* s, int top)
{
    Rebuild(s);
    int n = static_cast<int>(s->visible.size());
    top = std::clamp(top, 0, std::max(0, n - std::max(1, RowsPerPage(hwnd, s))));
    if (top == s->top) return;
    // top is stored before UpdateScroll, which takes the thumb position from it.
    s->top = top;
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Opens collapsed ancestors, then scrolls as little as possible. The return value tells whether an
// ancestor was opened, not whether the item is now in view; it is false as well when the item
// stays hidden.
bool EnsureVisible(HWND hwnd, State* s, TreeItem* it)
{
    bool opened = false;
    std::vector<TreeItem*> chain;
    for (TreeItem* p = it->parent; p && p != &s->root; p = p->parent) chain.push_back(p);
    // The chain was gathered from the item upward, so it is walked backward to open the outermost
    // ancestor first. Expand stands before the || so that it runs even after an earlier one has
    // succeeded.
    for (auto p = chain.rbegin(); p != chain.rend(); ++p)
        if (!((*p)->state & TVIS_EXPANDED)) opened = Expand(hwnd, s, *p, TVE_EXPAND) || opened;
    Rebuild(s);
    if (it->visIndex < 0) return false;
    int page = std::max(1, RowsPerPage(hwnd, s));
    if (it->visIndex < s->top) SetTop(hwnd, s, it->visIndex);
    else if (it->visIndex >= s->top + page) SetTop(hwnd, s, it->visIndex - page + 1);
    return opened;
}

// The item must already be linked to its parent and siblings, since its place is worked out from
// them. Whether the parent is expanded is not tested here, so the caller must pass only an item
// that is to be shown.
bool AddRow(HWND hwnd, State* s, TreeItem* it)
{
    if (s->dirty || it->first) return false;
    // The row after the one above it and everything shown below that.
    int index = 0;
    // Goes down through the last child of each open item to find the last row shown beneath the
    // previous sibling. A first child goes right under its parent, and a first top-level item
    // keeps index 0.
    if (TreeItem* above = it->prev) {
        while ((above->state & TVIS_EXPANDED) && above->last) above = above->last;
        if (above->visIndex < 0) return false;
        index = above->visIndex + 1;
    } else if (it->parent != &s->root) {
        if (it->parent->visIndex < 0) return false;
        index = it->parent->visIndex + 1;
    }
    s->visible.insert(s->visible.begin() + index, it);
    // Every row from the new one on has moved down by one, and visIndex must keep matching the
    // position in the list.
    for (size_t i = static_cast<size_t>(index); i < s->visible.size(); ++i) s->visible[i]->visIndex = static_cast<int>(i);
    // As Windows keeps its first visible item, a row added above the page
    // moves the scroll position, not the page.
    if (index < s->top) {
        ++s->top;
        return true;
    }
    // A new last child continues its siblings' line through the rows of
    // the one before it; a first child gives its parent a button.
    int from = index;
    if (it->prev && !it->next) from = it->prev->visIndex;
    if (!it->prev && !it->next && it->parent != &s->root) from = it->parent->visIndex;
    from = std::max(from, s->top);
    // The test is > and not >= because the row just past the last full one may be partly in view.
    if (from - s->top > RowsPerPage(hwnd, s)) return true;
    const RECT client = Client(hwnd);
    // Repaints to the bottom of the client area, as all rows below the new one shift down.
    RECT r{0, (from - s->top) * RowHeight(hwnd, s), client.right, client.bottom};
    InvalidateRect(hwnd, &r, TRUE);
    return true;
}

// Accepts null and items already removed. While the rows are dirty visIndex cannot be relied on,
// so the whole client area is repainted instead of one row.
void InvalidateItem(HWND hwnd, State* s, TreeItem* it)
{
    if (!it || !Live(s, it)) return;
    if (s->dirty) {
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    if (it->visIndex < 0) return;
    int h = RowHeight(hwnd, s);
    RECT r{0, (it->visIndex - s->top) * h, Client(hwnd).right, (it->visIndex - s->top + 1) * h};
    InvalidateRect(hwnd, &r, TRUE);
}

namespace {

// Dotted lines as the classic tree draws them: every other pixel.
void DotH(HDC dc, int x0, int x1, int y, COLORREF c)
{
    for (int x = x0; x < x1; x += 2) SetPixel(dc, x, y, c);
}
void DotV(HDC dc, int x, int y0, int y1, COLORREF c)
{
    // Starts on an even y so that the dots of neighbouring rows form one even pattern. With 19
    // pixel rows, the first row's last dot is at 18 and the second row, which begins at 19, starts
    // at 20.
    for (int y = y0 + ((y0 & 1)); y < y1; y += 2) SetPixel(dc, x, y, c);
}

// Draws a 9 by 9 box centred on the point, since right and bottom edges are exclusive. The filled
// background covers the dotted lines that run beneath it, so lines must be drawn first.
void DrawButton(HDC dc, int cx, int cy, bool expanded)
{
    RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
    RECT minus{cx - 2, cy, cx + 3, cy + 1};
    FillRect(dc, &minus, GetSysColorBrush(COLOR_WINDOWTEXT));
    if (!expanded) {
        RECT plus{cx, cy - 2, cx + 1, cy + 3};
        FillRect(dc, &plus, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
}

// Sends one custom-draw stage to the program. text and back work both ways: they carry the default
// colours out and bring back whatever the handler left there. A null item stands for the control
// as a whole, and null colours mean that changes to them are ignored.
LRESULT CustomDraw(HWND hwnd, HDC dc, DWORD stage, TreeItem* it, const RECT& rc, UINT state, COLORREF* text, COLORREF* back)
{
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = rc;
    cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(it);
    cd.nmcd.uItemState = state;
    cd.nmcd.lItemlParam = it ? it->lParam : 0;
    cd.iLevel = it ? it->level : 0;
    if (text) cd.clrText = *text;
    if (back) cd.clrTextBk = *back;
    LRESULT r = SendNotify(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    if (text) *text = cd.clrText;
    if (back) *back = cd.clrTextBk;
    return r;
}

// Made on first use from the current font and then kept in the state. A change of s->font does not
// reach the cached handle, so it has to be cleared for a new one to be made.
HFONT BoldFont(State* s)
{
    if (!s->boldFont) {
        LOGFONT lf{};
        GetObject(ctl::PaintFont(s->font), sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        s->boldFont = CreateFontIndirect(&lf);
    }
    return s->boldFont;
}

// Expects Paint to have selected the font, set the transparent background mode and filled the
// client area. Lines come first, then the button, images, label, focus rectangle and insertion
// mark.
void PaintItem(HWND hwnd, State* s, HDC dc, TreeItem* it, LRESULT globalCd)
{
    DWORD style = StyleOf(hwnd);
    Parts p = PartsOf(hwnd, s, it);
    int midY = (p.row.top + p.row.bottom) / 2;
    COLORREF lineColor = GetSysColor(COLOR_GRAYTEXT);
    bool lines = (style & TVS_HASLINES) != 0;
    bool rootCol = RootLines(hwnd);
    if (lines) {
        // Vertical lines of the ancestors that have a later sibling.
        for (TreeItem* a = it->parent; a && a->parent; a = a->parent) {
            // Without a root column, top-level items have no space for a line to their left.
            if (a->level == 0 && !rootCol) break;
            if (a->next) DotV(dc, ContentLeft(hwnd, s, a) - s->indent / 2, p.row.top, p.row.bottom, lineColor);
        }
        if (it->level > 0 || rootCol) {
            int bx = p.buttonX;
            DotH(dc, bx, p.state.left, midY, lineColor);
            // Only the first top-level item has nothing above it, so its line starts at the middle
            // of the row. A last sibling's line ends at the middle; the + 1 is there because the
            // end is exclusive.
            bool above = it->prev || (it->parent && it->parent->parent);
            DotV(dc, bx, above ? p.row.top : midY, it->next ? p.row.bottom : midY + 1, lineColor);
        }
    }
    if ((style & TVS_HASBUTTONS) && (it->level > 0 || rootCol) && HasChildren(hwnd, s, it))
        DrawButton(dc, p.buttonX, midY, (it->state & TVIS_EXPANDED) != 0);
    if (!Live(s, it)) return;

    bool selected = (it->state & TVIS_SELECTED) && (s->hasFocus || (style & TVS_SHOWSELALWAYS));
    bool drop = (it->state & TVIS_DROPHILITED) != 0 || (s->drop == it);
    // While another item is the drop target, the selected row is drawn without its highlight.
    if (s->drop && s->drop != it) selected = selected && false;
    COLORREF text = s->text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : s->text;
    COLORREF back = s->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s->bk;
    if (selected || drop) {
        // A selection that shows without focus, as TVS_SHOWSELALWAYS allows, gets the button
        // colours; a drop target has the full highlight either way.
        bool active = s->hasFocus || drop;
        text = GetSysColor(active ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
        back = GetSysColor(active ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    }
    UINT cdState = (selected ? CDIS_SELECTED : 0) | (it == s->caret && s->hasFocus ? CDIS_FOCUS : 0) | (it == s->hot ? CDIS_HOT : 0);
    LRESULT itemCd = CDRF_DODEFAULT;
    HGDIOBJ savedFont = GetCurrentObject(dc, OBJ_FONT);
    if (it->state & TVIS_BOLD) SelectObject(dc, BoldFont(s));
    if (globalCd & CDRF_NOTIFYITEMDRAW) {
        itemCd = CustomDraw(hwnd, dc, CDDS_ITEMPREPAINT, it, p.row, cdState, &text, &back);
        // The handler may have drawn the row itself or removed the item. The font goes back first
        // because the following rows use the same device context.
        if ((itemCd & CDRF_SKIPDEFAULT) || !Live(s, it)) {
            SelectObject(dc, savedFont);
            return;
        }
    }
    // The state image number sits in bits 12 to 15, so a state of 0x2000 means image 2. Zero means
    // no image, which leaves the list's first image unused.
    UINT si = (it->state & TVIS_STATEIMAGEMASK) >> 12;
    if (si && s->stateImages) {
        SIZE sz = IconSize(s->stateImages);
        ImageList_Draw(s->stateImages, static_cast<int>(si), dc, p.state.left, p.row.top + (p.row.bottom - p.row.top - sz.cy) / 2,
                       ILD_TRANSPARENT);
    }
    if (s->images) {
        SIZE sz = IconSize(s->images);
        // Asks with the item's real selected state, not the local flag, so the selected image
        // stays when the highlight is not shown.
        int img = ImageOf(hwnd, s, it, (it->state & TVIS_SELECTED) != 0);
        if (!Live(s, it)) return;
        if (img >= 0)
            ImageList_Draw(s->images, img, dc, p.icon.left, p.row.top + (p.row.bottom - p.row.top - sz.cy) / 2,
                           ILD_TRANSPARENT | (drop ? ILD_SELECTED : 0));
    }
    std::u16string t = TextOf(hwnd, s, it);
    if (!Live(s, it)) return;
    SIZE ext{};
    // Measured again with the font now in the device context, which may be bold or one the handler
    // chose, so the fill fits the text as drawn.
    GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &ext);
    RECT label{p.label.left, p.row.top, p.label.left + ext.cx + 4, p.row.bottom};
    RECT fill = (style & TVS_FULLROWSELECT) && !(style & TVS_HASLINES) ? RECT{label.left, p.row.top, p.row.right, p.row.bottom} : label;
    // Paint has already filled the normal background, so the label is filled only for a highlight
    // or a colour the handler changed.
    if (selected || drop || back != (s->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s->bk)) {
        SetBkColor(dc, back);
        ExtTextOut(dc, 0, 0, ETO_OPAQUE, &fill, nullptr, 0, nullptr);
    }
    SetTextColor(dc, text);
    RECT tr{label.left + 2, label.top, label.right, label.bottom};
    DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (it == s->caret && s->hasFocus && !s->drop) DrawFocusRect(dc, &fill);
    if (s->insertMark == it) {
        int y = s->insertAfter ? p.row.bottom - 1 : p.row.top;
        RECT mark{p.state.left, y - 1, p.row.right, y + 1};
        FillRect(dc, &mark, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    SelectObject(dc, savedFont);
    if (itemCd & CDRF_NOTIFYPOSTPAINT) CustomDraw(hwnd, dc, CDDS_ITEMPOSTPAINT, it, p.row, cdState, nullptr, nullptr);
}

} // namespace

void Paint(HWND hwnd, State* s, HDC dc)
{
    Rebuild(s);
    RECT rc = Client(hwnd);
    COLORREF bk = s->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s->bk;
    SetBkColor(dc, bk);
    ExtTextOut(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    HGDIOBJ oldFont = SelectObject(dc, ctl::PaintFont(s->font));
    SetBkMode(dc, TRANSPARENT);
    LRESULT globalCd = CustomDraw(hwnd, dc, CDDS_PREPAINT, nullptr, rc, 0, nullptr, nullptr);
    if (!(globalCd & CDRF_SKIPDEFAULT)) {
        // The prepaint handler may have changed the tree, so the rows are brought up to date
        // before any is picked.
        Rebuild(s);
        int h = RowHeight(hwnd, s);
        // One row beyond the division covers the partly shown row at the bottom. In the copy
        // below, the end is kept from falling before the start when top lies past the last row.
        int last = std::min<int>(static_cast<int>(s->visible.size()) - 1, s->top + rc.bottom / h + 1);
        // A copy: a notification may change the tree while it paints.
        std::vector<TreeItem*> rows(s->visible.begin() + std::min<size_t>(s->visible.size(), static_cast<size_t>(s->top)),
                                    s->visible.begin() + std::max(std::min<int>(static_cast<int>(s->visible.size()), s->top), last + 1));
        // Only the rows the update region touches are drawn (and asked
        // about): a one-row invalidation paints that row, not the page.
        RECT clip;
        const bool clipped = GetClipBox(dc, &clip) != ERROR;
        for (size_t k = 0; k < rows.size(); ++k) {
            const int top = static_cast<int>(k) * h;
            if (clipped && (top >= clip.bottom || top + h <= clip.top)) continue;
            // Once a handler has made the rows dirty, their visIndex no longer gives a sound
            // position, so the remaining rows are skipped.
            if (Live(s, rows[k]) && !s->dirty) PaintItem(hwnd, s, dc, rows[k], globalCd);
        }
        if (globalCd & CDRF_NOTIFYPOSTPAINT) CustomDraw(hwnd, dc, CDDS_POSTPAINT, nullptr, rc, 0, nullptr, nullptr);
    }
    SelectObject(dc, oldFont);
}

// Draws the item's icon and label into a bitmap and returns it as a new one-image list that the
// caller owns, or null when the item is hidden. The state image and indent are left out, so x
// positions are taken relative to the icon.
HIMAGELIST CreateDragImage(HWND hwnd, State* s, TreeItem* it)
{
    Rebuild(s);
    if (it->visIndex < 0) return nullptr;
    Parts p = PartsOf(hwnd, s, it);
    int w = std::max<int>(1, p.label.right - p.icon.left), h = std::max<int>(1, p.row.bottom - p.row.top);
    HDC screen = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ ob = SelectObject(mem, bmp);
    RECT all{0, 0, w, h};
    FillRect(mem, &all, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ of = SelectObject(mem, ctl::PaintFont(s->font));
    SetBkMode(mem, TRANSPARENT);
    if (s->images) ImageList_Draw(s->images, ImageOf(hwnd, s, it, false), mem, 0, 0, ILD_TRANSPARENT);
    std::u16string t = TextOf(hwnd, s, it);
    SetTextColor(mem, GetSysColor(COLOR_WINDOWTEXT));
    RECT tr{p.label.left - p.icon.left + 2, 0, w, h};
    DrawText(mem, t.c_str(), static_cast<int>(t.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(mem, of);
    // The bitmap must be out of the device context before the image list can read it.
    // ImageList_Add copies the pixels, so the bitmap is deleted afterwards.
    SelectObject(mem, ob);
    DeleteDC(mem);
    ReleaseDC(hwnd, screen);
    HIMAGELIST il = ImageList_Create(w, h, ILC_COLOR32, 1, 0);
    ImageList_Add(il, bmp, nullptr);
    DeleteObject(bmp);
    return il;
}

} // namespace vesk::cc::tv
