// The toolbar control. Buttons are laid out left to right in rows (wrapping
// at the client width with TBSTYLE_WRAPABLE, or after TBSTATE_WRAP); every
// plain button has the same size, BTNS_AUTOSIZE ones fit their content.
// Clicks send WM_COMMAND to the notify window; drop-downs, hot tracking,
// customisation and custom drawing talk to it through WM_NOTIFY.
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/commctrl/BarClasses.h"
#include "platform/win/commctrl/BarSupport.h"
#include "platform/win/commctrl/tooltips.h"

#include "platform/base/registry.h"
#include "platform/base/utf.h"
#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace vesk::bars {
namespace {

// Pixels of arrow space at a button's right end. Layout adds it, PaintButton cuts it off again and
// WM_LBUTTONDOWN tests the pointer against it, so drawing and clicking agree only while they share
// this value. A width given by TBIF_SIZE is not enlarged: there the arrow takes its room from the
// given width.
constexpr int kDropArrowWidth = 14;
// Used when a separator gives no width of its own; a separator's `image` field holds its width in
// pixels, not a picture index.
constexpr int kSeparatorWidth = 8;

// One button or separator. The other fields are set by the owner or by user actions, while `rc` is
// the result of Layout and is stale after a change until Layout runs again.
struct Button {
    int image = 0;
    int id = 0;
    BYTE state = 0;
    BYTE style = 0;
    DWORD_PTR data = 0;
    INT_PTR string = -1; // index into the string pool, or -1
    std::u16string text; // text given by pointer or TBIF_TEXT
    // When set, `text` wins over `string` in TextOf, even if `text` is empty.
    bool ownText = false;
    int cx = 0;          // width given by TBIF_SIZE, 0 when computed
    // In client coordinates, written by Layout; an empty rectangle for a hidden button.
    RECT rc{};
};

// Everything one toolbar window keeps between messages, made in WM_NCCREATE and given up in
// WM_NCDESTROY. `hotItem`, `pressed`, `dragFrom` and the insert mark are indexes into `buttons`,
// not command ids, with -1 for none, so code that adds, removes or reorders buttons has to think
// of them.
struct ToolbarState {
    std::vector<Button> buttons;
    std::vector<std::u16string> strings;
    // Owned by the toolbar, which destroys it in WM_NCDESTROY.
    HIMAGELIST bitmaps = nullptr; // built by TB_ADDBITMAP
    // These belong to whoever set them: the toolbar hands the old handle back on replacement and
    // does not destroy them.
    HIMAGELIST images = nullptr, hot = nullptr, disabled = nullptr;
    // The room for a picture. With nothing else set, a button comes out at 16 + 7 by 15 + 7, that
    // is 23 by 22 pixels.
    SIZE bitmapSize{16, 15};
    // A lower bound rather than a fixed size: Layout takes the larger of this and what the
    // contents need. 0 means not set.
    SIZE buttonSize{0, 0}; // set by TB_SETBUTTONSIZE
    // Limits for the shared width of plain buttons; 0 means no limit. Buttons with BTNS_AUTOSIZE
    // or a width of their own are not held to them.
    int minWidth = 0, maxWidth = 0;
    // Receives WM_COMMAND and the notifications; when null, NotifyTo falls back to the current
    // parent.
    HWND notify = nullptr;
    HWND tips = nullptr;
    DWORD exStyle = 0;
    int hotItem = -1;
    int pressed = -1;   // the button held down by the mouse
    int dragFrom = -1;  // the button being moved with Shift held
    TBINSERTMARK mark{-1, 0};
    // CLR_INVALID means that no colour was chosen; the system's button text colour is then looked
    // up at the time of use.
    COLORREF markColor = CLR_INVALID;
    HFONT font = nullptr;
    // Text sizes in the font they were measured in: a frame asks a bar for
    // each button's rectangle in turn, and every answer lays out the bar.
    HFONT measuredFont = nullptr;
    // Filled and emptied by TextSize, and emptied by WM_SETFONT. The key is the text alone, so
    // entries hold for `measuredFont` and no other font.
    std::unordered_map<std::u16string, SIZE> measured;
    int indent = 0;
    int maxTextRows = 1;
    bool structSizeSet = false;
    // True while a request for WM_MOUSELEAVE is pending, so that WM_MOUSEMOVE does not ask again
    // on each move.
    bool tracking = false;
};

ToolbarState* State(HWND hwnd) { return ctl::StateOf<ToolbarState>(hwnd); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
HWND NotifyTo(HWND hwnd, ToolbarState* s) { return s->notify ? s->notify : GetParent(hwnd); }
// Takes INT_PTR so that a message parameter is checked at full width before it is cut to int. It
// is also asked again after notifications, because the owner may add or remove buttons while
// handling one.
bool Valid(ToolbarState* s, INT_PTR i) { return i >= 0 && i < static_cast<INT_PTR>(s->buttons.size()); }
bool IsSep(const Button& b) { return b.style & BTNS_SEP; }
bool Hidden(const Button& b) { return b.state & TBSTATE_HIDDEN; }

// The first entry with the id wins, and hidden buttons and separators are searched as well.
// Callers get -1 for an unknown id.
int IndexOf(ToolbarState* s, int id)
{
    for (size_t i = 0; i < s->buttons.size(); ++i)
        if (s->buttons[i].id == id) return static_cast<int>(i);
    return -1;
}

// Returns a copy. A pool index that is negative or past the end gives an empty text, so a button
// may name a string that has not been added yet.
std::u16string TextOf(ToolbarState* s, const Button& b)
{
    if (b.ownText) return b.text;
    if (b.string >= 0 && b.string < static_cast<INT_PTR>(s->strings.size())) return s->strings[static_cast<size_t>(b.string)];
    return {};
}

HIMAGELIST ImagesOf(ToolbarState* s) { return s->images ? s->images : s->bitmaps; }

// Layout and painting both ask this, so room is reserved exactly for the texts that get drawn. A
// row count of 0 switches texts off for the whole bar; in a list-style bar with mixed buttons a
// text shows only with BTNS_SHOWTEXT.
bool ShowsText(HWND hwnd, ToolbarState* s, const Button& b)
{
    if (s->maxTextRows <= 0 || TextOf(s, b).empty()) return false;
    if ((Style(hwnd) & TBSTYLE_LIST) && (s->exStyle & TBSTYLE_EX_MIXEDBUTTONS)) return (b.style & BTNS_SHOWTEXT) != 0;
    return true;
}

// BTNS_WHOLEDROPDOWN has an arrow in any case, a plain BTNS_DROPDOWN only if the bar was told to
// draw arrows through its extended style.
bool HasArrow(ToolbarState* s, const Button& b)
{
    return (b.style & BTNS_WHOLEDROPDOWN) || ((b.style & BTNS_DROPDOWN) && (s->exStyle & TBSTYLE_EX_DRAWDDARROWS));
}

// Looks the text up in the cache and measures it only on a miss. The font is the one painting
// uses, so measured and drawn widths match.
SIZE TextSize(HWND hwnd, ToolbarState* s, const std::u16string& text)
{
    (void)hwnd;
    const HFONT font = ctl::PaintFont(s->font);
    // Sizes from another font would be wrong for this one, so the whole cache goes at once.
    if (font != s->measuredFont) {
        s->measured.clear();
        s->measuredFont = font;
    }
    if (const auto known = s->measured.find(text); known != s->measured.end()) return known->second;
    // Measuring needs only the font: a memory DC spares working out the
    // window's visible region once per button in every layout.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE sz{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &sz);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The font's line height, not the extent of this text, so that texts of different letters have
    // the same height.
    sz.cy = tm.tmHeight;
    // The font is taken out of the DC before the DC goes; it is not this function's to delete.
    SelectObject(dc, old);
    DeleteDC(dc);
    // Bars whose texts keep changing must not grow it without end.
    if (s->measured.size() >= 512) s->measured.clear();
    s->measured.emplace(text, sz);
    return sz;
}

// The content size of one button (image and text, without the arrow).
SIZE ContentSize(HWND hwnd, ToolbarState* s, const Button& b)
{
    bool list = Style(hwnd) & TBSTYLE_LIST;
    bool image = b.image != I_IMAGENONE && ImagesOf(s);
    // Without a picture a list-style button gives up the picture's room, as its text can move
    // left. With the text below, the room stays reserved so that texts line up across the bar.
    SIZE img = image ? s->bitmapSize : SIZE{list ? 0 : s->bitmapSize.cx, list ? 0 : s->bitmapSize.cy};
    // A button without text: a 16 by 15 picture gives 23 by 22.
    SIZE out{img.cx + 7, img.cy + 7};
    if (ShowsText(hwnd, s, b)) {
        SIZE t = TextSize(hwnd, s, TextOf(s, b));
        if (list) {
            // With a picture 16 wide and a text 40 wide this is 16 + 40 + 4 + 8 = 68; with no
            // picture the gap of 4 goes too, leaving 48.
            out.cx = img.cx + t.cx + (img.cx ? 4 : 0) + 8;
            out.cy = std::max(img.cy, t.cy) + 7;
        } else {
            // Picture above text: the wider of the two sets the width. A 16 by 15 picture over a
            // 40 by 13 text gives 48 by 36.
            out.cx = std::max(img.cx, t.cx) + 8;
            out.cy = img.cy + t.cy + 8;
        }
    }
    return out;
}

// Positions every button; the number of rows.
int Layout(HWND hwnd, ToolbarState* s)
{
    DWORD style = Style(hwnd);
    int common = 0, height = 0;
    // First pass: finds the width shared by plain buttons and the height shared by all rows. It
    // has to finish before any button is placed, since the last button may be the widest.
    for (const Button& b : s->buttons) {
        if (IsSep(b) || Hidden(b)) continue;
        SIZE c = ContentSize(hwnd, s, b);
        // An autosized button does not widen its neighbours, but it still counts for the height
        // below.
        if (!(b.style & BTNS_AUTOSIZE)) common = std::max<int>(common, c.cx);
        height = std::max<int>(height, c.cy);
    }
    if (s->buttonSize.cx > 0) common = std::max<int>(common, s->buttonSize.cx);
    // Reached when no plain button gave a width, for instance with nothing but separators or
    // autosized buttons.
    if (common == 0) common = s->bitmapSize.cx + 7;
    if (height == 0) height = s->bitmapSize.cy + 7;
    if (s->buttonSize.cy > 0) height = std::max<int>(height, s->buttonSize.cy);
    // The order settles conflicts: the upper limit comes last and so beats the contents, the set
    // button size and the lower limit. Contents of 80 with limits 30 and 60 give 60.
    if (s->minWidth > 0) common = std::max(common, s->minWidth);
    if (s->maxWidth > 0) common = std::min(common, s->maxWidth);

    int width = ClientRect(hwnd).right;
    // A window with no width yet does not wrap; otherwise every button would land on a row of its
    // own.
    bool wrap = (style & TBSTYLE_WRAPABLE) && width > 0;
    // Leaves room for the two-pixel line that EraseBackground draws along the top edge.
    int top = (style & CCS_NODIVIDER) ? 0 : 2;
    // `rowEmpty` tells whether something visible has been placed on the current row; wrapping and
    // the row count both depend on it.
    int x = s->indent, y = top, rows = 1;
    bool rowEmpty = true;
    for (Button& b : s->buttons) {
        if (Hidden(b)) {
            // Cleared so that code reading rectangles, such as the tooltip tools, finds no area
            // for a button that takes no room.
            b.rc = RECT{};
            continue;
        }
        int w;
        if (IsSep(b)) w = b.image > 0 ? b.image : kSeparatorWidth;
        else if (b.cx > 0) w = b.cx;
        else if (b.style & BTNS_AUTOSIZE) w = ContentSize(hwnd, s, b).cx;
        else w = common;
        // Added after the width limits, so a button with an arrow is wider than its plain
        // neighbours: 23 becomes 37.
        if (!IsSep(b) && HasArrow(s, b) && b.cx == 0) w += kDropArrowWidth;
        // Wraps only if the row already holds something, so a button wider than the client area
        // still gets placed instead of opening empty rows. A separator does not start a new row by
        // itself; it stays behind the button it follows.
        if (wrap && !rowEmpty && x + w > width && !IsSep(b)) {
            x = s->indent;
            y += height;
            ++rows;
            rowEmpty = true;
        }
        b.rc = RECT{x, y, x + w, y + height};
        x += w;
        rowEmpty = false;
        // A forced break after this button, whether or not the bar wraps by width. A hidden button
        // was skipped above, so its bit has no effect.
        if (b.state & TBSTATE_WRAP) {
            x = s->indent;
            y += height;
            ++rows;
            rowEmpty = true;
        }
    }
    // A break after the last visible button opened a row that nothing went into; it is not
    // counted.
    if (rowEmpty && rows > 1) --rows;
    return rows;
}

// The size of a plain button as laid out. Separators, autosized buttons and those with an arrow
// are passed over because their widths differ from the shared one.
SIZE ButtonSize(HWND hwnd, ToolbarState* s)
{
    Layout(hwnd, s);
    for (const Button& b : s->buttons)
        if (!IsSep(b) && !Hidden(b) && !(b.style & BTNS_AUTOSIZE) && !HasArrow(s, b))
            return SIZE{b.rc.right - b.rc.left, b.rc.bottom - b.rc.top};
    // No plain button to go by: the width comes from the set size or the picture, and the height
    // is then replaced by that of a visible button if there is one, all rows being equally high.
    SIZE c{s->buttonSize.cx > 0 ? s->buttonSize.cx : s->bitmapSize.cx + 7, s->buttonSize.cy > 0 ? s->buttonSize.cy : s->bitmapSize.cy + 7};
    for (const Button& b : s->buttons)
        if (!Hidden(b)) c.cy = b.rc.bottom - b.rc.top;
    return c;
}

// The tool of a command id that no button carries any more goes, so that
// its old rectangle no longer answers for the button that took another id.
void RetireTool(HWND hwnd, ToolbarState* s, int id)
{
    // The callers change or erase the button before calling, so whatever still carries the id
    // below is another button that needs the tool.
    if (!s->tips) return;
    int holders = 0;
    for (const Button& b : s->buttons)
        if (!IsSep(b) && b.id == id) ++holders;
    if (holders > 0) return;
    // The tips window knows a tool by the pair of window and id, so no rectangle or text is needed
    // to delete it.
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = hwnd;
    ti.uId = static_cast<UINT_PTR>(id);
    SendMessage(s->tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

// Brings the tips window in line with the buttons: one tool per command id, added when missing and
// moved when present. Reads `rc`, so Layout must have run. Hidden buttons take part with their
// empty rectangle.
void SyncTools(HWND hwnd, ToolbarState* s)
{
    if (!s->tips) return;
    for (const Button& b : s->buttons) {
        if (IsSep(b)) continue;
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = hwnd;
        ti.uId = static_cast<UINT_PTR>(b.id);
        ti.rect = b.rc;
        // Makes the tips window ask for the text when it is about to show it; the question arrives
        // as WM_NOTIFY and is passed on to the owner.
        ti.lpszText = LPSTR_TEXTCALLBACK;
        // Doubles as the test for existence. On success it fills `ti` with what the tips window
        // has stored, which is why the fields are set again afterwards.
        if (!SendMessage(s->tips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti))) {
            ti.lpszText = LPSTR_TEXTCALLBACK;
            SendMessage(s->tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        } else {
            // The query has just put the tool's old rectangle here.
            ti.rect = b.rc;
            SendMessage(s->tips, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
}

// To be called after anything that can move or resize buttons. The order matters: SyncTools copies
// the rectangles that Layout computes.
void Changed(HWND hwnd, ToolbarState* s)
{
    Layout(hwnd, s);
    SyncTools(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// For changes that leave the positions alone. An index that is not valid is ignored, so callers
// can pass a hot item of -1.
void Redraw(HWND hwnd, ToolbarState* s, int index)
{
    if (Valid(s, index)) InvalidateRect(hwnd, &s->buttons[static_cast<size_t>(index)].rc, TRUE);
}

// Lays the bar out first, so the answer fits the current buttons even if nothing was painted since
// a change. Hits separators and disabled buttons too; callers filter with Clickable or
// `onSeparator`. Returns -1 if nothing was hit.
int HitTest(HWND hwnd, ToolbarState* s, POINT pt, bool* onSeparator = nullptr)
{
    Layout(hwnd, s);
    for (size_t i = 0; i < s->buttons.size(); ++i) {
        const Button& b = s->buttons[i];
        if (Hidden(b) || !Contains(b.rc, pt)) continue;
        if (onSeparator) *onSeparator = IsSep(b);
        return static_cast<int>(i);
    }
    return -1;
}

TBBUTTON ToTBBUTTON(const Button& b)
{
    TBBUTTON t{};
    t.iBitmap = b.image;
    t.idCommand = b.id;
    t.fsState = b.state;
    t.fsStyle = b.style;
    t.dwData = b.data;
    t.iString = b.string;
    return t;
}

// Needs a valid index. `iItem` receives the command id; callers whose notification speaks of
// positions overwrite it with the index afterwards. For the text only the length is given, and
// `pszText` stays as the caller left it.
void FillNmToolbar(ToolbarState* s, int index, NMTOOLBARW* nm)
{
    const Button& b = s->buttons[static_cast<size_t>(index)];
    nm->iItem = b.id;
    nm->tbButton = ToTBBUTTON(b);
    nm->rcButton = b.rc;
    std::u16string t = TextOf(s, b);
    nm->cchText = static_cast<int>(t.size());
}

// Makes a button from the caller's structure. A text given by pointer is copied into the string
// pool, after which the button refers to it by index like any other.
Button FromTBBUTTON(ToolbarState* s, const TBBUTTON& t, bool ansi)
{
    Button b;
    b.image = t.iBitmap;
    b.id = t.idCommand;
    b.state = t.fsState;
    b.style = t.fsStyle;
    b.data = t.dwData;
    // iString is an index into the string pool, or (above 0xFFFF) a pointer to the text itself.
    if (t.iString != -1 && !IS_INTRESOURCE(t.iString)) {
        b.ownText = true;
        if (ansi) b.text = Utf8ToUtf16(reinterpret_cast<const char*>(t.iString));
        else b.text = reinterpret_cast<LPCWSTR>(t.iString);
        // Taken before the push, so it is the index the new entry is about to get: with three
        // strings in the pool, 3.
        b.string = static_cast<INT_PTR>(s->strings.size());
        s->strings.push_back(b.text);
        // The text now lives in the pool, and TextOf is to read it from there.
        b.ownText = false;
    } else {
        b.string = t.iString;
    }
    return b;
}

bool Insert(HWND hwnd, ToolbarState* s, int at, const TBBUTTON* buttons, int count, bool ansi)
{
    if (!buttons || count <= 0) return FALSE;
    // A position outside the list means the end; TB_ADDBUTTONS relies on this by passing -1.
    if (at < 0 || at > static_cast<int>(s->buttons.size())) at = static_cast<int>(s->buttons.size());
    // Going up by `i` keeps the caller's order: three buttons inserted at 2 end up at 2, 3 and 4.
    for (int i = 0; i < count; ++i)
        s->buttons.insert(s->buttons.begin() + at + i, FromTBBUTTON(s, buttons[i], ansi));
    // The hot button moved along with the rest: hot item 4 becomes 7 when three buttons go in at
    // 2. With no hot item the value is -1, below any position, and stays.
    if (s->hotItem >= at) s->hotItem += count;
    Changed(hwnd, s);
    return TRUE;
}

// Needs a valid index. The owner is told while the button still exists, so it can read the
// button's data from the notification and free what belongs to it.
void Delete(HWND hwnd, ToolbarState* s, int index)
{
    NMTOOLBARW nm{};
    FillNmToolbar(s, index, &nm);
    SendNotify(hwnd, TBN_DELETINGBUTTON, &nm.hdr, NotifyTo(hwnd, s));
    // The handler may itself have removed buttons, so the index is checked again before it is
    // used.
    if (!Valid(s, index)) return;
    const int id = s->buttons[static_cast<size_t>(index)].id;
    s->buttons.erase(s->buttons.begin() + index);
    // After the erase, because RetireTool counts the buttons that are left.
    RetireTool(hwnd, s, id);
    // Buttons behind the gap move down by one: with button 3 deleted, a hot item of 5 becomes 4.
    // The pressed index follows in the same way.
    if (s->hotItem == index) s->hotItem = -1;
    else if (s->hotItem > index) --s->hotItem;
    if (s->pressed == index) s->pressed = -1;
    else if (s->pressed > index) --s->pressed;
    Changed(hwnd, s);
}

// Needs a valid index. A bit that already has the wanted value causes no repaint, so mouse moves
// over a held button can call this freely.
void SetStateBit(HWND hwnd, ToolbarState* s, int index, BYTE bit, bool on)
{
    Button& b = s->buttons[static_cast<size_t>(index)];
    BYTE old = b.state;
    b.state = on ? static_cast<BYTE>(b.state | bit) : static_cast<BYTE>(b.state & ~bit);
    if (old == b.state) return;
    // Hiding or showing moves the buttons behind it and needs a new layout; the other bits change
    // only the look of this button.
    if ((old ^ b.state) & TBSTATE_HIDDEN) Changed(hwnd, s);
    else Redraw(hwnd, s, index);
}

// The contiguous run of check-group buttons `index` belongs to.
void CheckInGroup(HWND hwnd, ToolbarState* s, int index)
{
    // Grows the run in both directions until a button outside a check group, such as a separator,
    // or the end of the list. Two groups side by side therefore need something between them.
    int lo = index, hi = index;
    // Compares the whole value because BTNS_CHECKGROUP is made of two bits, check and group;
    // testing for non-zero would accept buttons that have just one of them.
    auto inGroup = [&](int i) { return Valid(s, i) && (s->buttons[static_cast<size_t>(i)].style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP; };
    while (inGroup(lo - 1)) --lo;
    while (inGroup(hi + 1)) ++hi;
    for (int i = lo; i <= hi; ++i) SetStateBit(hwnd, s, i, TBSTATE_CHECKED, i == index);
}

// Checking a group member releases the others in its run. Unchecking touches only the button
// itself, so code can leave a group with nothing checked.
void SetChecked(HWND hwnd, ToolbarState* s, int index, bool on)
{
    const Button& b = s->buttons[static_cast<size_t>(index)];
    if (on && (b.style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) CheckInGroup(hwnd, s, index);
    else SetStateBit(hwnd, s, index, TBSTATE_CHECKED, on);
}

// Moves the hot highlight, with -1 for none. The owner is asked first, and a non-zero answer
// leaves everything as it was, so callers cannot count on the change having happened.
void SetHot(HWND hwnd, ToolbarState* s, int index, DWORD reason)
{
    if (index == s->hotItem) return;
    NMTBHOTITEM nm{};
    nm.idOld = Valid(s, s->hotItem) ? s->buttons[static_cast<size_t>(s->hotItem)].id : 0;
    nm.idNew = Valid(s, index) ? s->buttons[static_cast<size_t>(index)].id : 0;
    // Coming from no hot button counts as entering the bar and going to none as leaving it; in
    // both cases the missing side has id 0.
    nm.dwFlags = reason | (s->hotItem < 0 ? HICF_ENTERING : 0) | (index < 0 ? HICF_LEAVING : 0);
    if (SendNotify(hwnd, TBN_HOTITEMCHANGE, &nm.hdr, NotifyTo(hwnd, s))) return; // vetoed
    // `hotItem` changes between the two calls, but both only mark areas for later painting, so the
    // old button is drawn without its highlight and the new one with it.
    Redraw(hwnd, s, s->hotItem);
    s->hotItem = index;
    Redraw(hwnd, s, index);
}

// A button that can be pressed, hot or clicked.
// A disabled button's picture without disabled images of its own, etched as
// the system draws it: every opaque pixel that is not white becomes ink,
// drawn in the highlight colour one pixel down and right, then in the shadow
// colour in place.
void DrawEtchedImage(HDC dc, HIMAGELIST il, int image, int x, int y, SIZE size)
{
    if (size.cx <= 0 || size.cy <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    // A negative height stores the rows from top to bottom, so that pixel (px, py) is found at py
    // * width + px below. At 32 bits per pixel the rows need no padding either.
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // White around the picture: the transparent parts count as white.
    RECT all{0, 0, size.cx, size.cy};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(il, image, memory, 0, 0, ILD_TRANSPARENT);
    // GDI may hold drawing calls back in a batch; they must be finished before the bitmap's memory
    // is read directly.
    GdiFlush();
    std::vector<bool> ink(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
    const auto* pixels = static_cast<const DWORD*>(bits);
    // Only the three colour bytes are compared; the fourth carries no colour in this format.
    for (size_t i = 0; i < ink.size(); ++i) ink[i] = (pixels[i] & 0xFFFFFF) != 0xFFFFFF;
    // A bitmap cannot be deleted while it is selected into a DC. From here on the painting needs
    // only `ink`.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    // Draws the ink shape once in one colour. Each run along a row becomes one rectangle with an
    // exclusive right edge: ink in columns 3 to 6 fills from 3 to 7.
    auto paint = [&](int dx, int dy, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        for (int py = 0; py < size.cy; ++py)
            for (int px = 0; px < size.cx;) {
                if (!ink[static_cast<size_t>(py * size.cx + px)]) {
                    ++px;
                    continue;
                }
                // A run of ink on the row as one rectangle.
                int end = px;
                while (end < size.cx && ink[static_cast<size_t>(py * size.cx + end)]) ++end;
                RECT r{x + dx + px, y + dy + py, x + dx + end, y + dy + py + 1};
                FillRect(dc, &r, brush);
                px = end;
            }
        DeleteObject(brush);
    };
    // The highlight goes first, so that where the two overlap the shadow in place covers it.
    paint(1, 1, GetSysColor(COLOR_3DHILIGHT));
    paint(0, 0, GetSysColor(COLOR_3DSHADOW));
}

// HitTest also reports separators and disabled buttons, so its result passes through here before a
// button is pressed or made hot.
bool Clickable(ToolbarState* s, int i)
{
    return Valid(s, i) && !IsSep(s->buttons[static_cast<size_t>(i)]) && (s->buttons[static_cast<size_t>(i)].state & TBSTATE_ENABLED);
}

// Needs a valid index. Runs the owner's drop-down handler and tells through `treatPressed` whether
// the click should go on as an ordinary press.
void DropDown(HWND hwnd, ToolbarState* s, int index, bool* treatPressed)
{
    s->buttons[static_cast<size_t>(index)].state |= TBSTATE_PRESSED;
    Redraw(hwnd, s, index);
    // Paints at once: the owner may run a whole menu inside the notification, and the button
    // should look pressed during that time.
    UpdateWindow(hwnd);
    NMTOOLBARW nm{};
    FillNmToolbar(s, index, &nm);
    LRESULT r = SendNotify(hwnd, TBN_DROPDOWN, &nm.hdr, NotifyTo(hwnd, s));
    *treatPressed = r == TBDDRET_TREATPRESSED;
    // The handler may have removed the button, hence the check. If the click is to go on as a
    // press, the pressed look stays for the caller to continue with.
    if (!*treatPressed && Valid(s, index)) SetStateBit(hwnd, s, index, TBSTATE_PRESSED, false);
}

// The check state changes before WM_COMMAND is sent, so an owner asking for it in its handler sees
// the new state.
void Click(HWND hwnd, ToolbarState* s, int index)
{
    Button& b = s->buttons[static_cast<size_t>(index)];
    // A group member is always set, not toggled: clicking the checked one again leaves it checked.
    if ((b.style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) SetChecked(hwnd, s, index, true);
    else if (b.style & BTNS_CHECK) SetChecked(hwnd, s, index, !(b.state & TBSTATE_CHECKED));
    int id = s->buttons[static_cast<size_t>(index)].id;
    // The id shares `wParam` with the notification code, so only its low 16 bits reach the owner.
    SendMessage(NotifyTo(hwnd, s), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

// Moving or removing a button with Shift+drag (CCS_ADJUSTABLE).
void EndMove(HWND hwnd, ToolbarState* s, int from, POINT pt)
{
    // The buttons may have changed between the start of the drag and its end.
    if (!Valid(s, from)) return;
    NMTOOLBARW nm{};
    FillNmToolbar(s, from, &nm);
    // Replaces the command id that FillNmToolbar put there; here and in the queries below the
    // owner is given positions.
    nm.iItem = from;
    SendNotify(hwnd, TBN_ENDDRAG, &nm.hdr, NotifyTo(hwnd, s));
    RECT client = ClientRect(hwnd);
    // Dropped outside the bar means removal, but only if the owner agrees with a non-zero answer.
    // Delete then sends its own notification as well.
    if (!Contains(client, pt)) {
        NMTOOLBARW q{};
        FillNmToolbar(s, from, &q);
        q.iItem = from;
        if (!SendNotify(hwnd, TBN_QUERYDELETE, &q.hdr, NotifyTo(hwnd, s))) return;
        Delete(hwnd, s, from);
    } else {
        // A drop on a button puts the moved one in front of it; a drop on free space puts it at
        // the end. Dropping a button on itself ends here without a change notification.
        int to = HitTest(hwnd, s, pt);
        if (to < 0) to = static_cast<int>(s->buttons.size());
        if (to == from) return;
        NMTOOLBARW q{};
        q.iItem = to;
        // For a drop at the end there is no button at `to`, and the structure stays zero.
        if (Valid(s, to)) q.tbButton = ToTBBUTTON(s->buttons[static_cast<size_t>(to)]);
        if (!SendNotify(hwnd, TBN_QUERYINSERT, &q.hdr, NotifyTo(hwnd, s))) return;
        Button moved = s->buttons[static_cast<size_t>(from)];
        s->buttons.erase(s->buttons.begin() + from);
        // Taking the button out moves everything behind it down by one. Moving B onto E in A B C D
        // E: `from` is 1, `to` goes from 4 to 3, and the result is A C D B E.
        if (to > from) --to;
        s->buttons.insert(s->buttons.begin() + std::min<int>(to, static_cast<int>(s->buttons.size())), moved);
        Changed(hwnd, s);
    }
    NMHDR ch{};
    SendNotify(hwnd, TBN_TOOLBARCHANGE, &ch, NotifyTo(hwnd, s));
}

// The tips window sees the mouse only through messages handed on here, so each mouse handler calls
// this before its own early returns.
void RelayToTips(HWND hwnd, ToolbarState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!s->tips) return;
    MSG m{hwnd, msg, wParam, lParam, 0, {}};
    SendMessage(s->tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

// ---------------------------------------------------------------------------
// Painting

void PaintButton(HWND hwnd, ToolbarState* s, HDC dc, int index, NMTBCUSTOMDRAW* cd, LRESULT flags)
{
    const Button& b = s->buttons[static_cast<size_t>(index)];
    DWORD style = Style(hwnd);
    bool flat = style & TBSTYLE_FLAT;
    RECT rc = b.rc;
    if (IsSep(b)) {
        // Only a flat bar draws a line for a separator; otherwise it is just a gap.
        if (flat) {
            RECT line{(rc.left + rc.right) / 2 - 1, rc.top + 2, (rc.left + rc.right) / 2 + 1, rc.bottom - 2};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        }
        return;
    }
    bool enabled = b.state & TBSTATE_ENABLED;
    bool pressed = b.state & TBSTATE_PRESSED;
    bool checked = b.state & TBSTATE_CHECKED;
    bool hot = index == s->hotItem && enabled;
    bool arrow = HasArrow(s, b);
    // A plain drop-down is split into two parts with an edge each: a rectangle from 0 to 37 gives
    // a face from 0 to 23 and an arrow from 23 to 37. With BTNS_WHOLEDROPDOWN the face keeps the
    // full width and the arrow is drawn on its right end.
    RECT face = rc;
    RECT arrowRc{};
    if (arrow && !(b.style & BTNS_WHOLEDROPDOWN)) {
        face.right -= kDropArrowWidth;
        arrowRc = RECT{face.right, rc.top, rc.right, rc.bottom};
    } else if (arrow) {
        arrowRc = RECT{rc.right - kDropArrowWidth, rc.top, rc.right, rc.bottom};
    }
    // Sets a checked button at rest apart from one being held down, since both get the same sunken
    // edge.
    if (checked && !pressed && !hot) {
        RECT in = face;
        InflateRect(&in, -1, -1);
        FillRect(dc, &in, GetSysColorBrush(COLOR_3DHILIGHT));
    }
    // `flags` is the owner's answer to the item's custom draw; the colours in `cd` may be its own
    // too.
    if ((flags & TBCDRF_HILITEHOTTRACK) && hot) {
        HBRUSH hb = CreateSolidBrush(cd->clrHighlightHotTrack);
        FillRect(dc, &rc, hb);
        DeleteObject(hb);
    }
    if (!(flags & TBCDRF_NOEDGES)) {
        if (pressed || checked) {
            DrawEdge(dc, &face, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
            if (arrowRc.right > arrowRc.left && !(b.style & BTNS_WHOLEDROPDOWN))
                DrawEdge(dc, &arrowRc, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
        } else if (!flat || hot) {
            // A flat button has a raised edge only while it is hot; otherwise it shows none.
            DrawEdge(dc, &face, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT);
            if (arrowRc.right > arrowRc.left && !(b.style & BTNS_WHOLEDROPDOWN))
                DrawEdge(dc, &arrowRc, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT);
        }
    }
    // Pressed and checked contents move one pixel down and right, as if pushed in, unless the
    // owner asked for no offset.
    int off = ((pressed || checked) && !(flags & TBCDRF_NOOFFSET)) ? 1 : 0;
    bool list = style & TBSTYLE_LIST;
    HIMAGELIST il = ImagesOf(s);
    if (hot && s->hot) il = s->hot;
    if (!enabled && s->disabled) il = s->disabled;
    // An index outside the list draws nothing. The test for negatives also covers I_IMAGENONE.
    bool hasImage = il && b.image >= 0 && b.image < ImageList_GetImageCount(il);
    bool text = ShowsText(hwnd, s, b);
    std::u16string str = text ? TextOf(s, b) : std::u16string();
    SIZE ts = text ? TextSize(hwnd, s, str) : SIZE{0, 0};
    int ix, iy;
    RECT textRc;
    if (list) {
        ix = face.left + 4;
        iy = face.top + (face.bottom - face.top - s->bitmapSize.cy) / 2;
        int tx = hasImage ? ix + s->bitmapSize.cx + 4 : face.left + 4;
        textRc = RECT{tx, face.top, face.right - 3, face.bottom};
    } else {
        // Picture and text are centred as one block. In a face 36 high, a picture of 15 and a text
        // of 13 make 29, so the picture starts 3 pixels down and the text 19. The picture's height
        // counts even when there is none to draw.
        int contentH = s->bitmapSize.cy + (text ? ts.cy + 1 : 0);
        ix = face.left + (face.right - face.left - s->bitmapSize.cx) / 2;
        iy = face.top + (face.bottom - face.top - contentH) / 2;
        textRc = RECT{face.left + 2, iy + s->bitmapSize.cy + 1, face.right - 2, iy + s->bitmapSize.cy + 1 + ts.cy};
    }
    if (hasImage) {
        if (!enabled && !s->disabled) {
            // No disabled images: the picture etched into the button face.
            int w = 0, h = 0;
            // Asks the list itself, because `bitmapSize` can be set separately from the list drawn
            // here.
            ImageList_GetIconSize(il, &w, &h);
            DrawEtchedImage(dc, il, b.image, ix, iy, SIZE{w, h});
        } else {
            ImageList_Draw(il, b.image, dc, ix + off, iy + off, ILD_TRANSPARENT);
        }
    }
    if (text) {
        SetBkMode(dc, TRANSPARENT);
        // The owner's custom draw may give the text colour of the item.
        COLORREF color = enabled ? cd->clrText : GetSysColor(COLOR_GRAYTEXT);
        if ((flags & TBCDRF_HILITEHOTTRACK) && hot) color = cd->clrTextHighlight;
        SetTextColor(dc, color);
        OffsetRect(&textRc, off, off);
        // With BTNS_NOPREFIX an ampersand is shown as it is instead of underlining the next
        // character.
        UINT dt = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | (list ? DT_LEFT : DT_CENTER) | ((b.style & BTNS_NOPREFIX) ? DT_NOPREFIX : 0);
        DrawText(dc, str.c_str(), static_cast<int>(str.size()), &textRc, dt);
    }
    if (arrowRc.right > arrowRc.left)
        DrawDownArrow(dc, arrowRc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

void PaintInsertMark(ToolbarState* s, HDC dc)
{
    // Also the usual case of no mark, where the index is -1.
    if (!Valid(s, s->mark.iButton)) return;
    const RECT& r = s->buttons[static_cast<size_t>(s->mark.iButton)].rc;
    // The mark is two pixels wide and straddles the button's edge, one pixel on each side.
    int x = (s->mark.dwFlags & TBIMHT_AFTER) ? r.right - 1 : r.left - 1;
    RECT line{x, r.top, x + 2, r.bottom};
    HBRUSH b = CreateSolidBrush(s->markColor != CLR_INVALID ? s->markColor : GetSysColor(COLOR_BTNTEXT));
    FillRect(dc, &line, b);
    DeleteObject(b);
}

void Paint(HWND hwnd, ToolbarState* s, HDC dc)
{
    // The rectangles are worked out here rather than trusted, since the painting below only reads
    // them.
    Layout(hwnd, s);
    HGDIOBJ oldFont = SelectObject(dc, ctl::PaintFont(s->font));
    NMTBCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = ClientRect(hwnd);
    cd.clrText = GetSysColor(COLOR_BTNTEXT);
    cd.clrBtnFace = GetSysColor(COLOR_BTNFACE);
    cd.clrBtnHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    cd.clrHighlightHotTrack = GetSysColor(COLOR_HIGHLIGHT);
    cd.clrTextHighlight = GetSysColor(COLOR_HIGHLIGHTTEXT);
    cd.clrMark = GetSysColor(COLOR_HIGHLIGHT);
    cd.nStringBkMode = TRANSPARENT;
    // The answer steers the rest: the owner may draw everything itself, ask to be called for each
    // button, or ask for a call at the end.
    LRESULT pre = SendNotify(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr, NotifyTo(hwnd, s));
    if (!(pre & CDRF_SKIPDEFAULT)) {
        for (size_t i = 0; i < s->buttons.size(); ++i) {
            const Button& b = s->buttons[i];
            if (Hidden(b)) continue;
            RECT clip;
            // Skips buttons outside the client area. This relies on `rc` holding the client
            // rectangle at the start of each round, which is why it is set back at the end of the
            // loop.
            if (!IntersectRect(&clip, &b.rc, &cd.nmcd.rc)) continue;
            LRESULT item = CDRF_DODEFAULT;
            // Separators are painted without asking the owner.
            if ((pre & CDRF_NOTIFYITEMDRAW) && !IsSep(b)) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
                cd.nmcd.rc = b.rc;
                // Each item starts from the default colours, whatever the
                // owner chose for the one before.
                cd.clrText = GetSysColor(COLOR_BTNTEXT);
                cd.clrTextHighlight = GetSysColor(COLOR_HIGHLIGHTTEXT);
                cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(b.id);
                cd.nmcd.lItemlParam = static_cast<LPARAM>(b.data);
                cd.nmcd.uItemState = ((b.state & TBSTATE_CHECKED) ? CDIS_CHECKED : 0) | ((b.state & TBSTATE_PRESSED) ? CDIS_SELECTED : 0) |
                                     ((b.state & TBSTATE_ENABLED) ? 0 : CDIS_DISABLED) | (static_cast<int>(i) == s->hotItem ? CDIS_HOT : 0) |
                                     ((b.state & TBSTATE_INDETERMINATE) ? CDIS_INDETERMINATE : 0) | ((b.state & TBSTATE_MARKED) ? CDIS_MARKED : 0);
                cd.rcText = b.rc;
                item = SendNotify(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr, NotifyTo(hwnd, s));
                // The owner's handler may have shortened the list; there is then no button left at
                // this index to paint.
                if (!Valid(s, static_cast<INT_PTR>(i))) break;
            }
            // The item's answer goes along, because it also carries the toolbar's own flags for
            // edges, offset and hot tracking.
            if (!(item & CDRF_SKIPDEFAULT)) PaintButton(hwnd, s, dc, static_cast<int>(i), &cd, item);
            if (item & CDRF_NOTIFYPOSTPAINT) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                SendNotify(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr, NotifyTo(hwnd, s));
            }
            cd.nmcd.rc = ClientRect(hwnd);
        }
        PaintInsertMark(s, dc);
    }
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        cd.nmcd.rc = ClientRect(hwnd);
        SendNotify(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr, NotifyTo(hwnd, s));
    }
    SelectObject(dc, oldFont);
}

void EraseBackground(HWND hwnd, HDC dc)
{
    DWORD style = Style(hwnd);
    RECT r = ClientRect(hwnd);
    // A transparent toolbar lets its parent's background show through: the
    // parent erases the toolbar's part of itself into the toolbar's DC.
    if (style & TBSTYLE_TRANSPARENT) {
        HWND parent = GetParent(hwnd);
        if (parent) {
            POINT pt{0, 0}, old{0, 0};
            // The parent paints in its own coordinates, so the DC's origin is moved to match. For
            // a toolbar at (10, 30) the parent's point (10, 30) then lands on the toolbar's
            // corner.
            MapWindowPoints(hwnd, parent, &pt, 1);
            OffsetWindowOrgEx(dc, pt.x, pt.y, &old);
            SendMessage(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            // The toolbar's own drawing goes on in this DC and needs the old origin.
            SetWindowOrgEx(dc, old.x, old.y, nullptr);
        }
    } else {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    }
    if (!(style & CCS_NODIVIDER)) DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
}

// ---------------------------------------------------------------------------
// Sizing and saved state

void AutoSize(HWND hwnd, ToolbarState* s)
{
    DWORD style = Style(hwnd);
    HWND parent = GetParent(hwnd);
    // With no parent to fit to, or when the owner sizes the window itself, only the layout is
    // brought up to date.
    if ((style & CCS_NORESIZE) || !parent) {
        Changed(hwnd, s);
        return;
    }
    RECT pr = ClientRect(parent);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int width = (style & CCS_NOPARENTALIGN) ? wr.right - wr.left : pr.right;
    // Rows depend on the width: place at the width first, then fit the height.
    SetWindowPos(hwnd, nullptr, 0, 0, width, std::max<LONG>(wr.bottom - wr.top, 1), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout(hwnd, s);
    int bottom = 0;
    for (const Button& b : s->buttons)
        if (!Hidden(b)) bottom = std::max<int>(bottom, b.rc.bottom);
    // No visible button: the height of one row of picture-only buttons, plus the divider.
    if (bottom == 0) bottom = ((style & CCS_NODIVIDER) ? 0 : 2) + s->bitmapSize.cy + 7;
    int height = bottom + 2;
    RECT wr2;
    GetWindowRect(hwnd, &wr2);
    RECT cr = ClientRect(hwnd);
    // The height so far is that of the client area; this adds what borders take up around it.
    height += (wr2.bottom - wr2.top) - cr.bottom;
    if (style & CCS_NOPARENTALIGN) {
        SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        // CCS_BOTTOM is a value of several bits that shares one with CCS_NOMOVEY, so it is
        // compared as a whole. For the same reason CCS_NOMOVEY counts below only if the bar is not
        // a bottom one.
        int y = (style & CCS_BOTTOM) == CCS_BOTTOM ? pr.bottom - height : 0;
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | ((style & CCS_NOMOVEY) && (style & CCS_BOTTOM) != CCS_BOTTOM ? SWP_NOMOVE : 0);
        SetWindowPos(hwnd, nullptr, 0, y, width, height, flags);
    }
    Changed(hwnd, s);
}

// Distributes the visible buttons over `rows` rows by setting TBSTATE_WRAP.
void SetRows(HWND hwnd, ToolbarState* s, int rows, RECT* bounds)
{
    std::vector<int> visible;
    for (size_t i = 0; i < s->buttons.size(); ++i) {
        // Earlier breaks go first, also those on hidden buttons, which could otherwise come back
        // when the button is shown.
        s->buttons[i].state &= static_cast<BYTE>(~TBSTATE_WRAP);
        if (!Hidden(s->buttons[i])) visible.push_back(static_cast<int>(i));
    }
    // At least one row and no more rows than visible buttons. The inner maximum keeps the upper
    // bound from falling below the lower one on an empty bar.
    rows = std::clamp(rows, 1, std::max<int>(1, static_cast<int>(visible.size())));
    // Rounded up: 10 buttons on 3 rows give 4 per row, so 4, 4 and 2. The result can have fewer
    // rows than asked for: 5 buttons on 4 rows give 2 per row and thus 3 rows.
    int per = (static_cast<int>(visible.size()) + rows - 1) / rows;
    // A break belongs to the last button of a row, so the bit goes on the one before each multiple
    // of `per`.
    for (size_t k = 1; k < visible.size(); ++k)
        if (per > 0 && k % static_cast<size_t>(per) == 0) s->buttons[static_cast<size_t>(visible[k - 1])].state |= TBSTATE_WRAP;
    Layout(hwnd, s);
    RECT r{};
    // UnionRect ignores empty rectangles, so the first button replaces the zero one and the origin
    // is not drawn in.
    for (const Button& b : s->buttons)
        if (!Hidden(b)) UnionRect(&r, &r, &b.rc);
    if (bounds) *bounds = r;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Saved as one binary value: a count, then each button's id, image, state,
// style and data (little-endian, fixed widths, so a file from another build still reads).
void PutLE(std::vector<BYTE>& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
// Reads byte by byte, so `p` needs no alignment; the caller must make sure that `bytes` bytes are
// there.
uint64_t GetLE(const BYTE* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}
// The size of one record: id at 0, image at 4, state at 8, style at 9, data at 10 and string index
// at 18, 22 bytes in all. Saving and restoring below both depend on this order.
constexpr int kSavedButtonBytes = 4 + 4 + 1 + 1 + 8 + 4;

// Returns FALSE on any failure. When restoring, the toolbar's buttons are replaced only after the
// whole value has been read and checked.
BOOL SaveRestore(HWND hwnd, ToolbarState* s, bool save, const TBSAVEPARAMSW* p)
{
    if (!p || !p->hkr) return FALSE;
    HKEY key = nullptr;
    if (save) {
        if (RegCreateKeyEx(p->hkr, p->pszSubKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) return FALSE;
        std::vector<BYTE> data;
        PutLE(data, s->buttons.size(), 4);
        for (const Button& b : s->buttons) {
            PutLE(data, static_cast<uint32_t>(b.id), 4);
            PutLE(data, static_cast<uint32_t>(b.image), 4);
            PutLE(data, b.state, 1);
            PutLE(data, b.style, 1);
            PutLE(data, b.data, 8);
            // Only the index is saved, not the text, so the same strings must be in the pool at
            // restore time. Narrowing to 32 bits keeps -1, which the signed cast turns back when
            // reading.
            PutLE(data, static_cast<uint32_t>(static_cast<int32_t>(b.string)), 4);
        }
        LSTATUS st = RegSetValueEx(key, p->pszValueName, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
        RegCloseKey(key);
        return st == ERROR_SUCCESS;
    }
    if (RegOpenKeyEx(p->hkr, p->pszSubKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
    DWORD type = 0, size = 0;
    // The first query only asks for type and size, so that the buffer can be made to fit.
    LSTATUS st = RegQueryValueEx(key, p->pszValueName, nullptr, &type, nullptr, &size);
    std::vector<BYTE> data(size);
    if (st == ERROR_SUCCESS && size) st = RegQueryValueEx(key, p->pszValueName, nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    // The size is checked before the count is read from the first four bytes.
    if (st != ERROR_SUCCESS || type != REG_BINARY || size < 4) return FALSE;
    // The size must match the count exactly: two buttons take 4 + 2 * 22 = 48 bytes. Dividing
    // first bounds the count by the data that is really there.
    uint64_t count = GetLE(data.data(), 4);
    // A damaged value is refused whole: the toolbar keeps the buttons it has.
    if (count > (size - 4) / kSavedButtonBytes || 4 + count * kSavedButtonBytes != size) return FALSE;
    std::vector<Button> restored;
    const BYTE* q = data.data() + 4;
    for (uint64_t i = 0; i < count; ++i, q += kSavedButtonBytes) {
        Button b;
        b.id = static_cast<int>(static_cast<int32_t>(GetLE(q, 4)));
        b.image = static_cast<int>(static_cast<int32_t>(GetLE(q + 4, 4)));
        b.state = static_cast<BYTE>(q[8]);
        b.style = static_cast<BYTE>(q[9]);
        b.data = static_cast<DWORD_PTR>(GetLE(q + 10, 8));
        b.string = static_cast<INT_PTR>(static_cast<int32_t>(GetLE(q + 18, 4)));
        // A button still on the toolbar keeps its text given by pointer.
        int now = IndexOf(s, b.id);
        // Separators are left out because they have no text to keep.
        if (now >= 0 && !IsSep(b)) {
            b.text = s->buttons[static_cast<size_t>(now)].text;
            b.ownText = s->buttons[static_cast<size_t>(now)].ownText;
        }
        restored.push_back(b);
    }
    // Not before this point: the loop above still looks up texts in the old list.
    s->buttons = std::move(restored);
    // Old indexes mean nothing in the new list.
    s->hotItem = -1;
    s->pressed = -1;
    Changed(hwnd, s);
    NMHDR ch{};
    SendNotify(hwnd, TBN_TOOLBARCHANGE, &ch, NotifyTo(hwnd, s));
    return TRUE;
}

// Customisation without the dialog: announces the session, collects the
// buttons the owner offers and asks about each button on the toolbar.
void Customize(HWND hwnd, ToolbarState* s)
{
    NMHDR nm{};
    SendNotify(hwnd, TBN_BEGINADJUST, &nm, NotifyTo(hwnd, s));
    SendNotify(hwnd, TBN_INITCUSTOMIZE, &nm, NotifyTo(hwnd, s));
    // The owner ends the list by answering zero; the limit stops the loop for one that never does.
    for (int i = 0; i < 1000; ++i) {
        WCHAR text[128] = {};
        NMTOOLBARW q{};
        q.iItem = i;
        q.pszText = text;
        q.cchText = 128;
        if (!SendNotify(hwnd, TBN_GETBUTTONINFOW, &q.hdr, NotifyTo(hwnd, s))) break;
    }
    for (size_t i = 0; i < s->buttons.size(); ++i) {
        NMTOOLBARW q{};
        FillNmToolbar(s, static_cast<int>(i), &q);
        q.iItem = static_cast<int>(i);
        SendNotify(hwnd, TBN_QUERYDELETE, &q.hdr, NotifyTo(hwnd, s));
        if (i >= s->buttons.size()) break;
    }
    SendNotify(hwnd, TBN_ENDADJUST, &nm, NotifyTo(hwnd, s));
}

// `wParam` is a command id, or a position with TBIF_BYINDEX. Returns the button's index, or -1 if
// there is none or the structure is too small.
LRESULT GetButtonInfo(ToolbarState* s, WPARAM wParam, TBBUTTONINFOW* bi)
{
    if (!bi || bi->cbSize < sizeof(TBBUTTONINFOW)) return -1;
    int index = (bi->dwMask & TBIF_BYINDEX) ? static_cast<int>(wParam) : IndexOf(s, static_cast<int>(wParam));
    if (!Valid(s, index)) return -1;
    const Button& b = s->buttons[static_cast<size_t>(index)];
    if (bi->dwMask & TBIF_COMMAND) bi->idCommand = b.id;
    if (bi->dwMask & TBIF_IMAGE) bi->iImage = b.image;
    if (bi->dwMask & TBIF_STATE) bi->fsState = b.state;
    if (bi->dwMask & TBIF_STYLE) bi->fsStyle = b.style;
    if (bi->dwMask & TBIF_LPARAM) bi->lParam = b.data;
    // The width from the last layout, arrow included, not the one the owner may have set.
    if (bi->dwMask & TBIF_SIZE) bi->cx = static_cast<WORD>(b.rc.right - b.rc.left);
    if ((bi->dwMask & TBIF_TEXT) && bi->pszText) CopyOut(TextOf(s, b), bi->pszText, bi->cchText);
    return index;
}

BOOL SetButtonInfo(HWND hwnd, ToolbarState* s, WPARAM wParam, const TBBUTTONINFOW* bi)
{
    if (!bi || bi->cbSize < sizeof(TBBUTTONINFOW)) return FALSE;
    int index = (bi->dwMask & TBIF_BYINDEX) ? static_cast<int>(wParam) : IndexOf(s, static_cast<int>(wParam));
    if (!Valid(s, index)) return FALSE;
    Button& b = s->buttons[static_cast<size_t>(index)];
    // The new id is stored before RetireTool runs, as that counts the remaining holders of the old
    // one. The tool for the new id comes with Changed at the end.
    if ((bi->dwMask & TBIF_COMMAND) && b.id != bi->idCommand) {
        const int old = b.id;
        b.id = bi->idCommand;
        RetireTool(hwnd, s, old);
    }
    if (bi->dwMask & TBIF_IMAGE) b.image = bi->iImage;
    if (bi->dwMask & TBIF_STATE) b.state = bi->fsState;
    if (bi->dwMask & TBIF_STYLE) b.style = bi->fsStyle;
    if (bi->dwMask & TBIF_LPARAM) b.data = bi->lParam;
    // A width of 0 gives the button back its computed width.
    if (bi->dwMask & TBIF_SIZE) b.cx = bi->cx;
    // From now on the button has its own text and its pool index is passed over. A null pointer
    // gives an empty text, which hides the pool's text too.
    if (bi->dwMask & TBIF_TEXT) {
        b.ownText = true;
        b.text = bi->pszText ? bi->pszText : u"";
    }
    Changed(hwnd, s);
    return TRUE;
}

// Appends to the string pool and returns the index of the first new string, on which callers base
// their button's string numbers; -1 if there was nothing to read.
LRESULT AddStrings(ToolbarState* s, HINSTANCE instance, LPARAM lParam, bool ansi)
{
    if (!lParam) return -1;
    int first = static_cast<int>(s->strings.size());
    if (instance && IS_INTRESOURCE(lParam)) {
        // One resource string holding the strings separated by its first character.
        std::u16string all = TextOrResource(instance, reinterpret_cast<LPCWSTR>(lParam));
        if (all.empty()) return -1;
        // For "/New/Open/" the separator is "/" and the strings are New and Open; the closing
        // separator adds nothing.
        char16_t sep = all[0];
        size_t start = 1;
        while (start <= all.size()) {
            size_t end = all.find(sep, start);
            if (end == std::u16string::npos) end = all.size();
            // An empty string between two separators is kept, so the ones after it keep their
            // numbers. Only an empty rest at the very end is dropped.
            if (end > start || end < all.size()) s->strings.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return first;
    }
    if (IS_INTRESOURCE(lParam)) return -1;
    // A sequence of terminated strings ended by an empty one.
    if (ansi) {
        // Steps over the text and its terminator; a text of length zero ends the list.
        for (const char* p = reinterpret_cast<const char*>(lParam); *p; p += strlen(p) + 1) s->strings.push_back(Utf8ToUtf16(p));
    } else {
        for (LPCWSTR p = reinterpret_cast<LPCWSTR>(lParam); *p; p += std::char_traits<char16_t>::length(p) + 1) s->strings.push_back(p);
    }
    return first;
}

// Returns the index of the first new picture, which the owner uses as the base for its buttons'
// image numbers, or -1 on failure.
LRESULT AddBitmap(ToolbarState* s, int count, const TBADDBITMAP* ab)
{
    if (!ab || count <= 0) return -1;
    // Made on first use, at the picture size in force then.
    if (!s->bitmaps) s->bitmaps = ImageList_Create(s->bitmapSize.cx, s->bitmapSize.cy, ILC_COLOR24 | ILC_MASK, count, 8);
    int first = ImageList_GetImageCount(s->bitmaps);
    HBITMAP bmp = nullptr;
    bool own = false;
    // Without an instance the id is a bitmap handle, which stays the caller's. A bitmap loaded
    // from a resource is deleted here once the image list has copied it.
    if (!ab->hInst) {
        bmp = reinterpret_cast<HBITMAP>(ab->nID);
    } else if (ab->hInst != HINST_COMMCTRL) {
        bmp = static_cast<HBITMAP>(LoadImage(ab->hInst, MAKEINTRESOURCE(ab->nID), IMAGE_BITMAP, 0, 0, 0));
        own = true;
    }
    if (bmp) {
        // Classic toolbar bitmaps use light grey as their transparent colour.
        if (ImageList_AddMasked(s->bitmaps, bmp, RGB(192, 192, 192)) < 0) first = -1;
        if (own) DeleteObject(bmp);
        if (first < 0) return -1;
    }
    // The standard bitmaps are not shipped: their slots exist, blank.
    int have = ImageList_GetImageCount(s->bitmaps);
    // Makes up for a bitmap with fewer pictures than announced: 5 announced and 3 added to an
    // empty list still leave 5 slots. The next batch then starts where the owner expects it.
    if (have < first + count) ImageList_SetImageCount(s->bitmaps, static_cast<UINT>(first + count));
    return first;
}

} // namespace

LRESULT CALLBACK ToolbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ToolbarState* s = State(hwnd);
    // Windows sends some messages before WM_NCCREATE, when there is no state yet.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE: {
        s = new ToolbarState;
        ctl::SetStateOf(hwnd, s);
        // The parent is told by default; TB_SETPARENT can name another window.
        s->notify = GetParent(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE:
        // The style is looked at only at creation. Setting it later makes no tips window;
        // TB_SETTOOLTIPS can supply one.
        if (Style(hwnd) & TBSTYLE_TOOLTIPS) {
            s->tips = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
            NMHDR nm{};
            (void)nm;
        }
        return 0;
    case WM_DESTROY:
        if (s->tips) DestroyWindow(s->tips);
        // Messages can still arrive until WM_NCDESTROY, and the checks for null then keep them
        // from using the destroyed window.
        s->tips = nullptr;
        return 0;
    case WM_NCDESTROY:
        // The lists set by message are left alone, as they belong to the owner.
        if (s->bitmaps) ImageList_Destroy(s->bitmaps);
        return DestroyState(hwnd, s, wParam, lParam);
    case WM_SETFONT:
        // The font stays the caller's and must live as long as the toolbar uses it.
        s->font = reinterpret_cast<HFONT>(wParam);
        // A new font may come under the handle of one deleted since.
        s->measured.clear();
        Changed(hwnd, s);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE:
        Layout(hwnd, s);
        // A new width can move buttons to other rows, and their tools have to follow.
        SyncTools(hwnd, s);
        if (Style(hwnd) & TBSTYLE_WRAPABLE) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_PAINT:
        return PaintWith(hwnd, s, Paint);
    case WM_NOTIFY: {
        // The tips' questions go on to the owner, which knows the buttons' texts.
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm && s->tips && nm->hwndFrom == s->tips) return SendMessage(NotifyTo(hwnd, s), WM_NOTIFY, wParam, lParam);
        return 0;
    }
    case WM_MOUSEMOVE: {
        RelayToTips(hwnd, s, msg, wParam, lParam);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // While a button is being moved with Shift, nothing becomes hot or pressed.
        if (s->dragFrom >= 0) return 0;
        int i = HitTest(hwnd, s, pt);
        if (s->pressed >= 0 && GetCapture() == hwnd) {
            // The held button looks pressed only while the pointer is over it.
            SetStateBit(hwnd, s, s->pressed, TBSTATE_PRESSED, i == s->pressed);
            return 0;
        }
        if (Style(hwnd) & TBSTYLE_FLAT) {
            // Only flat bars show a hot button. Over a gap, a separator or a disabled button the
            // highlight goes away.
            SetHot(hwnd, s, Clickable(s, i) ? i : -1, HICF_MOUSE);
            // A request for the leave message is used up when it arrives, so it is made again the
            // next time the mouse enters.
            if (!s->tracking) {
                TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
                s->tracking = TrackMouseEvent(&tme);
            }
        }
        return 0;
    }
    case WM_MOUSELEAVE:
        s->tracking = false;
        RelayToTips(hwnd, s, msg, wParam, lParam);
        // While a button is held, the highlight waits for the release and the next move.
        if (s->pressed < 0) SetHot(hwnd, s, -1, HICF_MOUSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        RelayToTips(hwnd, s, msg, wParam, lParam);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int i = HitTest(hwnd, s, pt);
        if (!Valid(s, i)) return 0;
        // Comes before the test for clickable buttons, so separators and disabled buttons can be
        // moved as well.
        if ((wParam & MK_SHIFT) && (Style(hwnd) & CCS_ADJUSTABLE)) {
            NMTOOLBARW nm{};
            FillNmToolbar(s, i, &nm);
            nm.iItem = i;
            SendNotify(hwnd, TBN_BEGINDRAG, &nm.hdr, NotifyTo(hwnd, s));
            s->dragFrom = i;
            // With the mouse captured the release arrives here even outside the window, which is
            // how a button is dragged off the bar.
            SetCapture(hwnd);
            return 0;
        }
        if (!Clickable(s, i)) return 0;
        const Button& b = s->buttons[static_cast<size_t>(i)];
        // If arrows are drawn, only the last 14 pixels of a plain drop-down open it and the rest
        // is an ordinary button. Without drawn arrows a click anywhere on it drops down.
        bool inArrow = (b.style & BTNS_WHOLEDROPDOWN) ||
                       ((b.style & BTNS_DROPDOWN) && (!(s->exStyle & TBSTYLE_EX_DRAWDDARROWS) || pt.x >= b.rc.right - kDropArrowWidth));
        if (inArrow) {
            bool treatPressed = false;
            DropDown(hwnd, s, i, &treatPressed);
            // The owner has dealt with the click, so there is no press to follow up on release.
            if (!treatPressed) return 0;
        }
        s->pressed = i;
        SetStateBit(hwnd, s, i, TBSTATE_PRESSED, true);
        SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONUP: {
        RelayToTips(hwnd, s, msg, wParam, lParam);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (s->dragFrom >= 0) {
            int from = s->dragFrom;
            // Copied and cleared first: ReleaseCapture sends WM_CAPTURECHANGED right away, and
            // that handler resets the drag. The same goes for `pressed` below.
            s->dragFrom = -1;
            if (GetCapture() == hwnd) ReleaseCapture();
            EndMove(hwnd, s, from, pt);
            return 0;
        }
        int pressed = s->pressed;
        s->pressed = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
        if (!Valid(s, pressed)) return 0;
        SetStateBit(hwnd, s, pressed, TBSTATE_PRESSED, false);
        // Counts as a click only if the release is over the button that was pressed and it is
        // still enabled; sliding off cancels it.
        if (HitTest(hwnd, s, pt) == pressed && Clickable(s, pressed)) Click(hwnd, s, pressed);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the mouse in the middle of a press: the button is let go without a
        // click.
        if (s->pressed >= 0 && reinterpret_cast<HWND>(lParam) != hwnd) {
            if (Valid(s, s->pressed)) SetStateBit(hwnd, s, s->pressed, TBSTATE_PRESSED, false);
            s->pressed = -1;
        }
        s->dragFrom = -1;
        return 0;
    case WM_RBUTTONUP: {
        // The owner hears of a right click and which button it hit; it may
        // take it over, else the window's default handling follows.
        RelayToTips(hwnd, s, msg, wParam, lParam);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int hit = HitTest(hwnd, s, pt);
        NMMOUSE nm{};
        // A click beside the buttons is reported too, with -1 in place of an id.
        nm.dwItemSpec = Valid(s, hit) ? static_cast<DWORD_PTR>(s->buttons[static_cast<size_t>(hit)].id) : static_cast<DWORD_PTR>(-1);
        nm.dwItemData = Valid(s, hit) ? static_cast<DWORD_PTR>(s->buttons[static_cast<size_t>(hit)].data) : 0;
        nm.pt = pt;
        nm.dwHitInfo = -1;
        if (SendNotify(hwnd, NM_RCLICK, &nm.hdr, NotifyTo(hwnd, s))) return 0;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        RelayToTips(hwnd, s, msg, wParam, lParam);
        return DefWindowProc(hwnd, msg, wParam, lParam);

    case TB_BUTTONSTRUCTSIZE:
        s->structSizeSet = true;
        return 0;
    case TB_ADDBUTTONSW:
    case TB_ADDBUTTONSA:
        return Insert(hwnd, s, -1, reinterpret_cast<const TBBUTTON*>(lParam), static_cast<int>(wParam), msg == TB_ADDBUTTONSA);
    case TB_INSERTBUTTONW:
    case TB_INSERTBUTTONA: {
        int at = static_cast<int>(wParam);
        if (at < 0 || at > static_cast<int>(s->buttons.size())) at = static_cast<int>(s->buttons.size());
        return Insert(hwnd, s, at, reinterpret_cast<const TBBUTTON*>(lParam), 1, msg == TB_INSERTBUTTONA);
    }
    case TB_DELETEBUTTON:
        if (!Valid(s, static_cast<INT_PTR>(wParam))) return FALSE;
        Delete(hwnd, s, static_cast<int>(wParam));
        return TRUE;
    case TB_MOVEBUTTON: {
        int from = static_cast<int>(wParam), to = static_cast<int>(lParam);
        if (!Valid(s, from) || !Valid(s, to)) return FALSE;
        Button b = s->buttons[static_cast<size_t>(from)];
        s->buttons.erase(s->buttons.begin() + from);
        // `to` is the position in the finished list: moving 1 to 3 in A B C D gives A C D B. Since
        // it was valid before the erase, it is at most the end of the shorter list.
        s->buttons.insert(s->buttons.begin() + to, b);
        Changed(hwnd, s);
        return TRUE;
    }
    case TB_BUTTONCOUNT:
        return static_cast<LRESULT>(s->buttons.size());
    case TB_GETBUTTON:
        if (!Valid(s, static_cast<INT_PTR>(wParam)) || !lParam) return FALSE;
        *reinterpret_cast<TBBUTTON*>(lParam) = ToTBBUTTON(s->buttons[wParam]);
        return TRUE;
    case TB_GETBUTTONINFOW:
        return GetButtonInfo(s, wParam, reinterpret_cast<TBBUTTONINFOW*>(lParam));
    case TB_SETBUTTONINFOW:
        return SetButtonInfo(hwnd, s, wParam, reinterpret_cast<const TBBUTTONINFOW*>(lParam));
    case TB_GETBUTTONTEXTW: {
        int i = IndexOf(s, static_cast<int>(wParam));
        if (i < 0) return -1;
        std::u16string t = TextOf(s, s->buttons[static_cast<size_t>(i)]);
        // The caller's buffer must hold the text and its terminator. Calling with null first gives
        // the length, which does not count the terminator.
        if (lParam) CopyOut(t, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(t.size()) + 1);
        return static_cast<LRESULT>(t.size());
    }
    case TB_COMMANDTOINDEX:
        return IndexOf(s, static_cast<int>(wParam));
    case TB_SETCMDID: {
        if (!Valid(s, static_cast<INT_PTR>(wParam))) return FALSE;
        const int old = s->buttons[wParam].id;
        s->buttons[wParam].id = static_cast<int>(lParam);
        // Runs after the id was changed, for the count of holders; SyncTools then adds the tool
        // for the new id.
        RetireTool(hwnd, s, old);
        SyncTools(hwnd, s);
        return TRUE;
    }
    case TB_ADDSTRINGW:
    case TB_ADDSTRINGA:
        return AddStrings(s, reinterpret_cast<HINSTANCE>(wParam), lParam, msg == TB_ADDSTRINGA);
    case TB_ADDBITMAP: {
        LRESULT r = AddBitmap(s, static_cast<int>(wParam), reinterpret_cast<const TBADDBITMAP*>(lParam));
        Changed(hwnd, s);
        return r;
    }
    case TB_GETBITMAP: {
        int i = IndexOf(s, static_cast<int>(wParam));
        return i < 0 ? 0 : s->buttons[static_cast<size_t>(i)].image;
    }
    case TB_SETIMAGELIST:
    case TB_SETHOTIMAGELIST:
    case TB_SETDISABLEDIMAGELIST: {
        HIMAGELIST& slot = msg == TB_SETIMAGELIST ? s->images : msg == TB_SETHOTIMAGELIST ? s->hot : s->disabled;
        HIMAGELIST old = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        // Only the normal list decides the picture size; hot and disabled lists are expected to
        // match it.
        if (slot && msg == TB_SETIMAGELIST) {
            int cx = 0, cy = 0;
            if (ImageList_GetIconSize(slot, &cx, &cy)) s->bitmapSize = SIZE{cx, cy};
        }
        Changed(hwnd, s);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(ImagesOf(s));
    case TB_GETHOTIMAGELIST:
        return reinterpret_cast<LRESULT>(s->hot);
    case TB_GETDISABLEDIMAGELIST:
        return reinterpret_cast<LRESULT>(s->disabled);
    case TB_SETBUTTONSIZE: {
        int cx = LOWORD(lParam), cy = HIWORD(lParam);
        // A side given as 0 gets a default, 24 wide or 22 high.
        s->buttonSize = SIZE{cx > 0 ? cx : 24, cy > 0 ? cy : 22};
        Changed(hwnd, s);
        return TRUE;
    }
    case TB_GETBUTTONSIZE: {
        SIZE sz = ButtonSize(hwnd, s);
        return MAKELONG(sz.cx, sz.cy);
    }
    case TB_SETBUTTONWIDTH:
        // The low word is the lower limit and the high word the upper one; 0 lifts either.
        s->minWidth = LOWORD(lParam);
        s->maxWidth = HIWORD(lParam);
        Changed(hwnd, s);
        return TRUE;
    case TB_SETBITMAPSIZE: {
        // 0 stands for 1 (a bar of text alone keeps a pixel for images), -1
        // keeps the side as it is, anything smaller is refused.
        int cx = static_cast<short>(LOWORD(lParam)), cy = static_cast<short>(HIWORD(lParam));
        if (cx < -1 || cy < -1) return FALSE;
        if (cx == 0) cx = 1;
        if (cy == 0) cy = 1;
        s->bitmapSize = SIZE{cx == -1 ? s->bitmapSize.cx : cx, cy == -1 ? s->bitmapSize.cy : cy};
        // Only while the list is empty, because changing the size of an image list throws its
        // pictures away.
        if (s->bitmaps && ImageList_GetImageCount(s->bitmaps) == 0) ImageList_SetIconSize(s->bitmaps, s->bitmapSize.cx, s->bitmapSize.cy);
        Changed(hwnd, s);
        return TRUE;
    }
    case TB_SETINDENT:
        s->indent = static_cast<int>(wParam);
        Changed(hwnd, s);
        return TRUE;
    case TB_SETMAXTEXTROWS:
        s->maxTextRows = static_cast<int>(wParam);
        Changed(hwnd, s);
        return TRUE;
    case TB_GETTEXTROWS:
        return s->maxTextRows;
    case TB_GETITEMRECT: {
        if (!Valid(s, static_cast<INT_PTR>(wParam)) || !lParam) return FALSE;
        Layout(hwnd, s);
        const Button& b = s->buttons[wParam];
        // Asked by position here; a hidden button has no rectangle to give. TB_GETRECT below looks
        // the button up by command id instead.
        if (Hidden(b)) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = b.rc;
        return TRUE;
    }
    case TB_GETRECT: {
        int i = IndexOf(s, static_cast<int>(wParam));
        if (i < 0 || !lParam) return FALSE;
        Layout(hwnd, s);
        *reinterpret_cast<RECT*>(lParam) = s->buttons[static_cast<size_t>(i)].rc;
        return TRUE;
    }
    case TB_GETMAXSIZE: {
        if (!lParam) return FALSE;
        Layout(hwnd, s);
        RECT r{};
        for (const Button& b : s->buttons)
            if (!Hidden(b)) UnionRect(&r, &r, &b.rc);
        *reinterpret_cast<SIZE*>(lParam) = SIZE{r.right, r.bottom};
        return TRUE;
    }
    case TB_AUTOSIZE:
        AutoSize(hwnd, s);
        return 0;
    case TB_SETROWS:
        SetRows(hwnd, s, LOWORD(wParam), reinterpret_cast<RECT*>(lParam));
        return 0;
    case TB_GETROWS:
        return Layout(hwnd, s);
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_PRESSBUTTON:
    case TB_HIDEBUTTON:
    case TB_INDETERMINATE:
    case TB_MARKBUTTON: {
        int i = IndexOf(s, static_cast<int>(wParam));
        if (i < 0) return FALSE;
        bool on = LOWORD(lParam) != 0;
        // Goes through SetChecked so that the rest of a check group is released; the other bits
        // concern a single button.
        if (msg == TB_CHECKBUTTON) SetChecked(hwnd, s, i, on);
        else {
            BYTE bit = msg == TB_ENABLEBUTTON ? TBSTATE_ENABLED : msg == TB_PRESSBUTTON ? TBSTATE_PRESSED : msg == TB_HIDEBUTTON ? TBSTATE_HIDDEN
                     : msg == TB_INDETERMINATE ? TBSTATE_INDETERMINATE : TBSTATE_MARKED;
            SetStateBit(hwnd, s, i, bit, on);
            // A disabled button must not stay hot.
            if (msg == TB_ENABLEBUTTON && !on && s->hotItem == i) SetHot(hwnd, s, -1, HICF_OTHER);
        }
        return TRUE;
    }
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN:
    case TB_ISBUTTONINDETERMINATE:
    case TB_ISBUTTONHIGHLIGHTED: {
        int i = IndexOf(s, static_cast<int>(wParam));
        // Tells an unknown id apart from a bit that is not set.
        if (i < 0) return -1;
        BYTE bit = msg == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : msg == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED : msg == TB_ISBUTTONPRESSED ? TBSTATE_PRESSED
                 : msg == TB_ISBUTTONHIDDEN ? TBSTATE_HIDDEN : msg == TB_ISBUTTONINDETERMINATE ? TBSTATE_INDETERMINATE : TBSTATE_MARKED;
        return (s->buttons[static_cast<size_t>(i)].state & bit) ? TRUE : FALSE;
    }
    case TB_GETSTATE: {
        int i = IndexOf(s, static_cast<int>(wParam));
        return i < 0 ? -1 : s->buttons[static_cast<size_t>(i)].state;
    }
    case TB_SETSTATE: {
        int i = IndexOf(s, static_cast<int>(wParam));
        if (i < 0) return FALSE;
        BYTE old = s->buttons[static_cast<size_t>(i)].state;
        // Replaces all bits at once and does not touch the rest of a check group.
        s->buttons[static_cast<size_t>(i)].state = static_cast<BYTE>(LOWORD(lParam));
        // Both bits affect where buttons stand, so a repaint of this one would not be enough.
        if ((old ^ s->buttons[static_cast<size_t>(i)].state) & (TBSTATE_HIDDEN | TBSTATE_WRAP)) Changed(hwnd, s);
        else Redraw(hwnd, s, i);
        return TRUE;
    }
    case TB_SETSTYLE:
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(lParam));
        Changed(hwnd, s);
        return 0;
    case TB_GETSTYLE:
        return Style(hwnd);
    case TB_SETEXTENDEDSTYLE: {
        DWORD old = s->exStyle;
        // A non-zero `wParam` is a mask of the bits to change: from 0x9, mask 0x8 with value 0
        // leaves 0x1. A mask of 0 replaces the whole style.
        s->exStyle = wParam ? (old & ~static_cast<DWORD>(wParam)) | (static_cast<DWORD>(lParam) & static_cast<DWORD>(wParam)) : static_cast<DWORD>(lParam);
        Changed(hwnd, s);
        return old;
    }
    case TB_GETEXTENDEDSTYLE:
        return s->exStyle;
    case TB_GETHOTITEM:
        return s->hotItem;
    case TB_SETHOTITEM: {
        int old = s->hotItem;
        int i = static_cast<int>(static_cast<INT_PTR>(wParam));
        // A button that cannot be clicked counts as none. The owner may still refuse the change;
        // the return value is the earlier hot item either way.
        SetHot(hwnd, s, Clickable(s, i) ? i : -1, HICF_OTHER);
        return old;
    }
    case TB_HITTEST: {
        if (!lParam) return -1;
        POINT pt = *reinterpret_cast<POINT*>(lParam);
        bool sep = false;
        int i = HitTest(hwnd, s, pt, &sep);
        if (i >= 0) return sep ? -i : i;
        // Outside every button: minus the index of the nearest one.
        int best = -1;
        long bestD = 0;
        for (size_t k = 0; k < s->buttons.size(); ++k) {
            const RECT& r = s->buttons[k].rc;
            if (Hidden(s->buttons[k])) continue;
            // The right edge is exclusive, hence the 1: with `right` at 20, a point at x = 20 is
            // one pixel away. Inside the button's span the distance is 0.
            long dx = pt.x < r.left ? r.left - pt.x : pt.x >= r.right ? pt.x - r.right + 1 : 0;
            long dy = pt.y < r.top ? r.top - pt.y : pt.y >= r.bottom ? pt.y - r.bottom + 1 : 0;
            // The squared distance is enough for comparing. On a tie the button with the lower
            // index stays.
            long d = dx * dx + dy * dy;
            if (best < 0 || d < bestD) best = static_cast<int>(k), bestD = d;
        }
        // Zero has no negative form, so the first button is reported as -1, the same as when there
        // is no visible button.
        return best <= 0 ? -1 : -best;
    }
    case TB_SETINSERTMARK: {
        if (!lParam) return 0;
        auto* m = reinterpret_cast<TBINSERTMARK*>(lParam);
        // Kept unchecked; an index without a button, such as -1, simply draws no mark.
        s->mark = *m;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case TB_GETINSERTMARK:
        if (!lParam) return FALSE;
        *reinterpret_cast<TBINSERTMARK*>(lParam) = s->mark;
        return TRUE;
    case TB_INSERTMARKHITTEST: {
        if (!lParam || !wParam) return FALSE;
        POINT pt = *reinterpret_cast<POINT*>(wParam);
        auto* m = reinterpret_cast<TBINSERTMARK*>(lParam);
        int i = HitTest(hwnd, s, pt);
        if (i < 0) {
            // Beside the buttons the mark goes after the last one. On an empty bar the index
            // becomes -1.
            m->iButton = static_cast<int>(s->buttons.size()) - 1;
            m->dwFlags = TBIMHT_AFTER | TBIMHT_BACKGROUND;
            return FALSE;
        }
        const RECT& r = s->buttons[static_cast<size_t>(i)].rc;
        m->iButton = i;
        // The middle decides the side: for a button from 20 to 43, x = 31 and beyond means after
        // it.
        m->dwFlags = pt.x >= (r.left + r.right) / 2 ? TBIMHT_AFTER : 0;
        return TRUE;
    }
    case TB_SETINSERTMARKCOLOR: {
        // Reports the colour in effect, so the answer is a real colour even if none was chosen
        // before.
        COLORREF old = s->markColor != CLR_INVALID ? s->markColor : GetSysColor(COLOR_BTNTEXT);
        s->markColor = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TB_GETINSERTMARKCOLOR:
        return s->markColor != CLR_INVALID ? s->markColor : GetSysColor(COLOR_BTNTEXT);
    case TB_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(s->tips);
    case TB_SETTOOLTIPS:
        // From here on the toolbar uses this window as its own and also destroys it in WM_DESTROY.
        // SyncTools registers the present buttons with it.
        s->tips = reinterpret_cast<HWND>(wParam);
        SyncTools(hwnd, s);
        return 0;
    case TB_SETPARENT: {
        // The window really in use until now, which may be the parent if none was set.
        HWND old = NotifyTo(hwnd, s);
        s->notify = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_SAVERESTOREW:
    case TB_SAVERESTOREA:
        return SaveRestore(hwnd, s, wParam != 0, reinterpret_cast<const TBSAVEPARAMSW*>(lParam));
    case TB_CUSTOMIZE:
        Customize(hwnd, s);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
