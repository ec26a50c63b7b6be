// Painting: update regions, WM_PAINT and WM_ERASEBKGND, window DCs clipped
// to what is visible of the window, and scrolling.
//
// Update regions are kept per window in client coordinates. A window's DC
// draws into its top-level window's surface at the window's offset, clipped
// to the window's visible region: its rectangle cut by every ancestor's
// client area, minus its children (WS_CLIPCHILDREN) and minus the siblings
// above it (WS_CLIPSIBLINGS), for the window and each ancestor.
#include "platform/win/WinInternal.h"

#include "platform/base/synch.h"
#include "platform/base/thread.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/wingdi.h"

#include <cairo.h>

#include <algorithm>

namespace vesk::win {

void CaretHideForPaint(HWND hwnd);
void CaretShowAfterPaint(HWND hwnd);
void CaretHideForDC(HWND hwnd, HDC dc);
void CaretDCReleased(HDC dc);

namespace {

struct DcInfo {
    HWND hwnd = nullptr;
    HWND top = nullptr;
    RECT damage{}; // surface coordinates
};

std::mutex& DcMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::unordered_map<HDC, DcInfo>& Dcs()
{
    static auto* m = new std::unordered_map<HDC, DcInfo>;
    return *m;
}

HWND g_locked = nullptr;

HRGN RectRgn(const RECT& r) { return CreateRectRgn(r.left, r.top, r.right, r.bottom); }

bool RegionEmpty(HRGN rgn)
{
    RECT box;
    return !rgn || GetRgnBox(rgn, &box) == NULLREGION;
}

// Origin of `w`'s window rectangle in its top-level window's surface.
POINT WindowOffsetInTop(const Wnd* w)
{
    const Wnd* top = w;
    while (top->parent && !IsTopLevel(top)) top = top->parent;
    POINT a = WindowOriginOnScreen(w);
    POINT b = WindowOriginOnScreen(top);
    return POINT{a.x - b.x, a.y - b.y};
}

POINT ClientOffsetInTop(const Wnd* w)
{
    POINT o = WindowOffsetInTop(w);
    o.x += w->rcClient.left - w->rcWindow.left;
    o.y += w->rcClient.top - w->rcWindow.top;
    return o;
}

bool PaintVisible(const Wnd* w)
{
    for (const Wnd* c = w; c && c->parent; c = c->parent) {
        if (!(c->style & WS_VISIBLE) || c->redrawOff) return false;
        if (IsTopLevel(c)) break;
    }
    return true;
}

void Subtract(HRGN rgn, const RECT& r)
{
    // Nothing to cut where the rectangle misses the region (many stacked
    // windows, most of them apart from the one painted).
    RECT box{}, common{};
    if (GetRgnBox(rgn, &box) == NULLREGION || !IntersectRect(&common, &box, &r)) return;
    HRGN cut = RectRgn(r);
    CombineRgn(rgn, rgn, cut, RGN_DIFF);
    DeleteObject(cut);
}

void Intersect(HRGN rgn, const RECT& r)
{
    HRGN cut = RectRgn(r);
    CombineRgn(rgn, rgn, cut, RGN_AND);
    DeleteObject(cut);
}

// Removes from `rgn` (surface coordinates) the siblings above `w` when it has
// WS_CLIPSIBLINGS (lock held).
void ClipSiblingsAbove(const Wnd* w, HRGN rgn)
{
    if (!(w->style & WS_CLIPSIBLINGS) || !w->parent || IsTopLevel(w)) return;
    POINT parentClient = ClientOffsetInTop(w->parent);
    for (const Wnd* s : w->parent->children) {
        if (s == w || RegionEmpty(rgn)) break;
        if (!(s->style & WS_VISIBLE)) continue;
        RECT r = s->rcWindow;
        OffsetRect(&r, parentClient.x, parentClient.y);
        Subtract(rgn, r);
    }
}

} // namespace

// The region of the surface a DC of `w` may draw into (lock held). `window`:
// the whole window rather than the client area. `honourLock` false: what
// LockWindowUpdate hides counts as shown.
HRGN VisibleRegion(const Wnd* w, bool window, bool clipChildren, bool clipSiblings, bool honourLock = true)
{
    if (!PaintVisible(w)) return CreateRectRgn(0, 0, 0, 0);
    POINT wo = WindowOffsetInTop(w);
    RECT own = window ? RECT{wo.x, wo.y, wo.x + Width(w->rcWindow), wo.y + Height(w->rcWindow)}
                      : RECT{0, 0, Width(w->rcClient), Height(w->rcClient)};
    if (!window) {
        POINT co = ClientOffsetInTop(w);
        OffsetRect(&own, co.x, co.y);
    }
    HRGN rgn = RectRgn(own);
    // The shapes of the window and its ancestors cut it too.
    for (const Wnd* a = w; a && a->parent; a = a->parent) {
        if (a->shape) {
            HRGN s = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(s, a->shape, nullptr, RGN_COPY);
            POINT o = WindowOffsetInTop(a);
            OffsetRgn(s, o.x, o.y);
            CombineRgn(rgn, rgn, s, RGN_AND);
            DeleteObject(s);
        }
        if (IsTopLevel(a)) break;
    }
    // Every ancestor's client area, and its siblings above when it clips them.
    if (clipSiblings) ClipSiblingsAbove(w, rgn);
    for (const Wnd* a = w; a->parent && !IsTopLevel(a); a = a->parent) {
        const Wnd* p = a->parent;
        POINT pc = ClientOffsetInTop(p);
        Intersect(rgn, RECT{pc.x, pc.y, pc.x + Width(p->rcClient), pc.y + Height(p->rcClient)});
        if (p != w) ClipSiblingsAbove(p, rgn);
    }
    if (clipChildren) {
        POINT co = ClientOffsetInTop(w);
        for (const Wnd* c : w->children) {
            if (!(c->style & WS_VISIBLE)) continue;
            RECT r = c->rcWindow;
            OffsetRect(&r, co.x, co.y);
            Subtract(rgn, r);
        }
    }
    if (g_locked && honourLock) {
        for (const Wnd* a = w; a; a = a->parent)
            if (a->hwnd == g_locked) {
                SetRectRgn(rgn, 0, 0, 0, 0);
                break;
            }
    }
    return rgn;
}

void DestroySurface(cairo_surface_t* s)
{
    if (s) cairo_surface_destroy(s);
}

void SurfaceForTopLevel(Wnd* w)
{
    int cx = std::max(1, Width(w->rcWindow));
    int cy = std::max(1, Height(w->rcWindow));
    if (w->surface && cairo_image_surface_get_width(w->surface) == cx && cairo_image_surface_get_height(w->surface) == cy)
        return;
    cairo_surface_t* s = gdi::CreateWindowSurface(std::min(cx, 32767), std::min(cy, 32767));
    if (!s) return;
    if (w->surface) {
        // Keep what was painted until the window paints again.
        cairo_t* cr = cairo_create(s);
        cairo_set_source_surface(cr, w->surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(w->surface);
    }
    w->surface = s;
}

cairo_surface_t* TopSurfaceOf(const Wnd* w)
{
    const Wnd* top = w;
    while (top->parent && !IsTopLevel(top)) top = top->parent;
    return top->surface;
}

bool NeedsPaint(const Wnd* w)
{
    return (w->internalPaint || w->ncPaintNeeded || !RegionEmpty(w->update)) && PaintVisible(w);
}

namespace {

HWND FindIn(const Wnd* w, DWORD tid)
{
    if (!(w->style & WS_VISIBLE) || w->redrawOff) return nullptr;
    if (w->tid == tid && NeedsPaint(w)) return w->hwnd;
    for (const Wnd* c : w->children)
        if (HWND h = FindIn(c, tid)) return h;
    return nullptr;
}

} // namespace

HWND FindWindowToPaint(ThreadQueue& q, HWND filter)
{
    UserLock g(UserMutex());
    if (filter) {
        auto w = GetWndQuiet(filter);
        return w ? FindIn(w.get(), q.tid) : nullptr;
    }
    for (const Wnd* t : DesktopWnd()->children)
        if (HWND h = FindIn(t, q.tid)) return h;
    return nullptr;
}

void PaintWindowGone(Wnd* w)
{
    if (w->update) {
        DeleteObject(w->update);
        w->update = nullptr;
    }
    if (w->shape) {
        DeleteObject(w->shape);
        w->shape = nullptr;
    }
    if (g_locked == w->hwnd) g_locked = nullptr;
}

void InvalidateChildren(Wnd* w, HRGN area, UINT flags);

namespace {

// Painting is wanted: a thread waiting for it must look again. Another
// thread's wait is woken; so is the owner's own wait when the owner is asleep
// in it, for the display back end runs work on that thread from inside the
// wait (its events, work handed over by other threads), and the wait would
// otherwise sleep on until the next input.
void WakeForPaint(Wnd& w)
{
    if (w.tid != GetCurrentThreadId() || w.queue->sleepingInQueueWait.load()) w.queue->Wake();
}

} // namespace

namespace {

// Cuts `area` (client coordinates of the child `w`) to what shows of the
// window: the siblings above it (when it clips them) and its ancestors hide
// the rest, which is not invalid. A window wholly covered, such as an MDI
// child beneath a maximised one, gets no update region and no WM_PAINT; it
// is invalidated where it comes into view when what covered it goes. A
// window whose drawing is off (WM_SETREDRAW) keeps all of it. Whether any of
// the window's frame shows (lock held).
bool ClipToVisible(const Wnd* w, HRGN area)
{
    if (!w->parent || IsTopLevel(w) || !PaintVisible(w)) return true;
    HRGN vis = VisibleRegion(w, true, false, (w->style & WS_CLIPSIBLINGS) != 0, false);
    const bool shows = !RegionEmpty(vis);
    const POINT co = ClientOffsetInTop(w);
    OffsetRgn(vis, -co.x, -co.y);
    CombineRgn(area, area, vis, RGN_AND);
    DeleteObject(vis);
    return shows;
}

} // namespace

// Adds or removes `rgn` (client coordinates of `w`) from the update regions
// of `w` and, as the flags and WS_CLIPCHILDREN say, of its children.
void InvalidateInternal(Wnd* w, const RECT* rect, HRGN rgn, UINT flags)
{
    RECT client{0, 0, Width(w->rcClient), Height(w->rcClient)};
    HRGN area;
    if (rgn) {
        area = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(area, rgn, nullptr, RGN_COPY);
        Intersect(area, client);
    } else if (rect) {
        RECT r;
        IntersectRect(&r, rect, &client);
        area = RectRgn(r);
    } else {
        area = RectRgn(client);
    }
    bool whole = !rgn && !rect;
    if (flags & RDW_INVALIDATE) {
        if (PaintVisible(w) || w->redrawOff) {
            const bool frameShows = ClipToVisible(w, area);
            if (!RegionEmpty(area)) {
                if (!w->update) w->update = CreateRectRgn(0, 0, 0, 0);
                CombineRgn(w->update, w->update, area, RGN_OR);
                if (flags & RDW_ERASE) w->eraseNeeded = true;
            }
            if ((flags & RDW_FRAME) && frameShows) w->ncPaintNeeded = true;
        }
    }
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    if (flags & RDW_VALIDATE) {
        if (w->update) {
            CombineRgn(w->update, w->update, area, RGN_DIFF);
            if (RegionEmpty(w->update)) w->eraseNeeded = false;
        }
        if (flags & RDW_NOFRAME) w->ncPaintNeeded = false;
        if (flags & RDW_NOERASE) w->eraseNeeded = false;
        if (whole && !(flags & RDW_NOFRAME) && (flags & RDW_FRAME)) w->ncPaintNeeded = false;
    }
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    if (flags & RDW_NOERASE) w->eraseNeeded = false;

    bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (children) InvalidateChildren(w, area, flags);
    DeleteObject(area);
    if (w->queue && NeedsPaint(w)) {
        w->queue->NoteArrival(QS_PAINT);
        WakeForPaint(*w);
    }
}

// Adds `area` (client coordinates of `w`) to the update regions of the
// visible children it touches, as `flags` say (lock held).
void InvalidateChildren(Wnd* w, HRGN area, UINT flags)
{
    {
        // A child outside the area's bounding box cannot be touched: it is
        // passed over without building its regions (a container of many
        // children would otherwise pay for all of them at every move).
        RECT areaBox{};
        const int kind = GetRgnBox(area, &areaBox);
        if (kind <= NULLREGION) return;
        // The part of the area no child above covers: once it is empty, no
        // child further down that clips its siblings shows in the area (a
        // maximised MDI child over many others), and an invalidation passes
        // it over. Validating reaches every child.
        const bool onlyInvalidates = (flags & RDW_INVALIDATE) &&
                                     !(flags & (RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT | RDW_NOERASE));
        HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(uncovered, area, nullptr, RGN_COPY);
        bool covered = false;
        for (Wnd* c : w->children) {
            if (!(c->style & WS_VISIBLE)) continue;
            if (covered && onlyInvalidates && (c->style & WS_CLIPSIBLINGS)) continue;
            RECT meet;
            if (!IntersectRect(&meet, &areaBox, &c->rcWindow)) continue;
            if (!covered && onlyInvalidates) {
                Subtract(uncovered, c->rcWindow);
                covered = RegionEmpty(uncovered);
            }
            const bool framed = c->rcWindow.left != c->rcClient.left || c->rcWindow.top != c->rcClient.top ||
                                c->rcWindow.right != c->rcClient.right || c->rcWindow.bottom != c->rcClient.bottom;
            if (kind == SIMPLEREGION) {
                // A rectangle touches the child where the boxes meet: no
                // regions to build (a move among many siblings makes one
                // such area for each of them).
                RECT local = areaBox;
                OffsetRect(&local, -c->rcClient.left, -c->rcClient.top);
                UINT childFlags = flags & ~RDW_FRAME;
                if ((flags & RDW_INVALIDATE) && framed) childFlags |= RDW_FRAME;
                InvalidateInternal(c, &local, nullptr, childFlags);
                continue;
            }
            HRGN part = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(part, area, nullptr, RGN_COPY);
            // Into the child's client coordinates; its frame is invalid when touched.
            OffsetRgn(part, -c->rcClient.left, -c->rcClient.top);
            RECT box;
            HRGN winPart = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(winPart, area, nullptr, RGN_COPY);
            Intersect(winPart, c->rcWindow);
            bool touched = GetRgnBox(winPart, &box) != NULLREGION;
            DeleteObject(winPart);
            if (touched) {
                UINT childFlags = flags & ~RDW_FRAME;
                if ((flags & RDW_INVALIDATE) && framed) childFlags |= RDW_FRAME;
                InvalidateInternal(c, nullptr, part, childFlags);
            }
            DeleteObject(part);
        }
        DeleteObject(uncovered);
    }
}

// A window without WS_CLIPCHILDREN erased `erased` (client coordinates) right
// over its children: those pixels are gone, so the children there need their
// background and paint again, whatever they painted before (lock held).
void ErasedOverChildren(Wnd* w, HRGN erased)
{
    if ((w->style & WS_CLIPCHILDREN) || w->children.empty() || RegionEmpty(erased)) return;
    InvalidateChildren(w, erased, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void AfterGeometryChange(Wnd* w, const RECT& oldWindow, bool shownChange, bool sizeChanged, bool frameChanged)
{
    bool visible = (w->style & WS_VISIBLE) != 0;
    bool moved = oldWindow.left != w->rcWindow.left || oldWindow.top != w->rcWindow.top;
    if (visible && (shownChange || sizeChanged || frameChanged || (moved && !IsTopLevel(w))))
        InvalidateInternal(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    // What the window uncovered in its parent.
    if (!IsTopLevel(w) && w->parent && (shownChange || sizeChanged || moved)) {
        RECT r = oldWindow;
        if (visible && !shownChange) {
            HRGN rgn = RectRgn(r);
            Subtract(rgn, w->rcWindow);
            InvalidateInternal(w->parent, nullptr, rgn, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            DeleteObject(rgn);
        } else if (!visible) {
            InvalidateInternal(w->parent, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
    }
}

// --- DCs ------------------------------------------------------------------------

HDC MakeWindowDC(Wnd* w, bool window, bool clipChildren, bool clipSiblings, HRGN extra, bool intersect)
{
    cairo_surface_t* surface = TopSurfaceOf(w);
    if (!surface) return nullptr;
    HRGN vis = VisibleRegion(w, window, clipChildren, clipSiblings);
    POINT origin = window ? WindowOffsetInTop(w) : ClientOffsetInTop(w);
    if (extra) {
        HRGN e = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(e, extra, nullptr, RGN_COPY);
        OffsetRgn(e, origin.x, origin.y);
        CombineRgn(vis, vis, e, intersect ? RGN_AND : RGN_DIFF);
        DeleteObject(e);
    }
    HDC dc = gdi::CreateSurfaceDC(surface, origin, vis);
    RECT box{};
    GetRgnBox(vis, &box);
    DeleteObject(vis);
    if (dc) {
        const Wnd* top = w;
        while (top->parent && !IsTopLevel(top)) top = top->parent;
        std::lock_guard g(DcMutex());
        Dcs()[dc] = DcInfo{w->hwnd, top->hwnd, box};
    }
    return dc;
}

LRESULT DefEraseBackground(HWND hwnd, HDC dc)
{
    HBRUSH brush;
    RECT client;
    {
        auto w = GetWndQuiet(hwnd);
        if (!w || !dc) return 0;
        UserLock g(UserMutex());
        brush = w->cls->background;
        client = RECT{0, 0, Width(w->rcClient), Height(w->rcClient)};
    }
    if (!brush) return 0;
    FillRect(dc, &client, brush);
    return 1;
}

namespace {

void ReportDamage(HDC dc)
{
    DcInfo info;
    {
        std::lock_guard g(DcMutex());
        auto it = Dcs().find(dc);
        if (it == Dcs().end()) return;
        info = it->second;
        Dcs().erase(it);
    }
    if (!IsRectEmpty(&info.damage) && IsWindow(info.top)) CurrentDisplayBackend()->SurfaceDamaged(info.top, info.damage);
}

// Sends WM_ERASEBKGND with a DC clipped to the update region, if due.
bool EraseNow(HWND hwnd, HRGN update)
{
    HDC dc;
    {
        auto w = GetWndQuiet(hwnd);
        if (!w) return false;
        UserLock g(UserMutex());
        if (!w->eraseNeeded) return false;
        w->eraseNeeded = false;
        dc = MakeWindowDC(w.get(), false, (w->style & WS_CLIPCHILDREN) != 0, (w->style & WS_CLIPSIBLINGS) != 0, update, true);
    }
    if (!dc) return false;
    LRESULT erased = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    gdi::DestroySurfaceDC(dc);
    ReportDamage(dc);
    if (auto w = GetWndQuiet(hwnd)) {
        UserLock g(UserMutex());
        ErasedOverChildren(w.get(), update);
    }
    if (!erased) {
        if (auto w = GetWndQuiet(hwnd)) {
            UserLock g(UserMutex());
            w->eraseNeeded = true;
        }
    }
    return true;
}

} // namespace

void NcPaintNow(HWND hwnd)
{
    bool due;
    {
        auto w = GetWndQuiet(hwnd);
        if (!w) return;
        UserLock g(UserMutex());
        due = w->ncPaintNeeded;
        w->ncPaintNeeded = false;
    }
    if (due) SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

void InvalidateFrameOnly(HWND hwnd)
{
    auto w = GetWndQuiet(hwnd);
    if (!w) return;
    UserLock g(UserMutex());
    if (!PaintVisible(w.get()) && !w->redrawOff) return;
    w->ncPaintNeeded = true;
    if (w->queue) {
        w->queue->NoteArrival(QS_PAINT);
        WakeForPaint(*w);
    }
}

// True when only the frame of `hwnd` waits to be painted (the client area is valid).
bool OnlyFramePending(HWND hwnd)
{
    auto w = GetWndQuiet(hwnd);
    if (!w) return false;
    UserLock g(UserMutex());
    return w->ncPaintNeeded && !w->internalPaint && RegionEmpty(w->update);
}

namespace {

// Whether `w` or a window inside it waits to be painted (lock held).
bool AnyToPaint(const Wnd* w)
{
    if (!(w->style & WS_VISIBLE) || w->redrawOff) return false;
    if (NeedsPaint(w)) return true;
    return std::any_of(w->children.begin(), w->children.end(), [](const Wnd* c) { return AnyToPaint(c); });
}

void UpdateTree(HWND hwnd, bool children, bool eraseOnly)
{
    bool needs;
    {
        auto w = GetWndQuiet(hwnd);
        if (!w) return;
        UserLock g(UserMutex());
        needs = NeedsPaint(w.get());
    }
    if (needs) {
        if (eraseOnly) {
            CaretHideForPaint(hwnd);
            NcPaintNow(hwnd);
            HRGN upd = CreateRectRgn(0, 0, 0, 0);
            {
                auto w = GetWndQuiet(hwnd);
                UserLock g(UserMutex());
                if (w && w->update) CombineRgn(upd, w->update, nullptr, RGN_COPY);
            }
            EraseNow(hwnd, upd);
            DeleteObject(upd);
            CaretShowAfterPaint(hwnd);
        } else {
            SendMessage(hwnd, WM_PAINT, 0, 0);
        }
    }
    if (!children) return;
    // Only the children with something to paint are visited, as they stand
    // after this window's painting (which may have invalidated them): a
    // client of many windows, most of them covered, is not walked through
    // window by window.
    std::vector<HWND> kids;
    {
        auto w = GetWndQuiet(hwnd);
        if (!w) return;
        UserLock g(UserMutex());
        for (const Wnd* c : w->children)
            if (AnyToPaint(c)) kids.push_back(c->hwnd);
    }
    for (HWND k : kids) UpdateTree(k, true, eraseOnly);
}

} // namespace

} // namespace vesk::win

using namespace vesk::win;

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags)
{
    if (!hwnd || hwnd == GetDesktopWindow()) {
        // The screen: programs measure with it; drawing lands nowhere.
        static cairo_surface_t* screen = vesk::gdi::CreateWindowSurface(1, 1);
        return vesk::gdi::CreateSurfaceDC(screen, POINT{0, 0}, nullptr);
    }
    auto w = GetWnd(hwnd);
    if (!w) return nullptr;
    UserLock g(UserMutex());
    bool useStyle = (flags & 0x00010000) != 0; // DCX_USESTYLE
    bool clipChildren = (flags & DCX_CLIPCHILDREN) || (useStyle && (w->style & WS_CLIPCHILDREN));
    bool clipSiblings = (flags & DCX_CLIPSIBLINGS) || (useStyle && (w->style & WS_CLIPSIBLINGS));
    HRGN extra = nullptr;
    if ((flags & (DCX_EXCLUDERGN | DCX_INTERSECTRGN)) && clip) {
        // The region comes in screen coordinates.
        extra = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(extra, clip, nullptr, RGN_COPY);
        POINT o = (flags & DCX_WINDOW) ? WindowOriginOnScreen(w.get()) : ClientOriginOnScreen(w.get());
        OffsetRgn(extra, -o.x, -o.y);
    }
    HWND saveLock = g_locked;
    if (flags & DCX_LOCKWINDOWUPDATE) g_locked = nullptr;
    HDC dc = MakeWindowDC(w.get(), (flags & DCX_WINDOW) != 0, clipChildren, clipSiblings, extra,
                          (flags & DCX_INTERSECTRGN) != 0);
    g_locked = saveLock;
    if ((flags & DCX_VALIDATE) && w->update && extra) CombineRgn(w->update, w->update, extra, RGN_DIFF);
    if (extra) DeleteObject(extra);
    return dc;
}

HDC GetDC(HWND hwnd)
{
    HDC dc = GetDCEx(hwnd, nullptr, hwnd ? 0x00010000 : 0);
    CaretHideForDC(hwnd, dc);
    return dc;
}

HDC GetWindowDC(HWND hwnd)
{
    HDC dc = GetDCEx(hwnd, nullptr, DCX_WINDOW | 0x00010000);
    CaretHideForDC(hwnd, dc);
    return dc;
}

int ReleaseDC(HWND, HDC dc)
{
    if (!dc) return 0;
    if (!vesk::gdi::IsSurfaceDC(dc)) return 0;
    vesk::gdi::DestroySurfaceDC(dc);
    ReportDamage(dc);
    CaretDCReleased(dc);
    return 1;
}

HWND WindowFromDC(HDC dc)
{
    std::lock_guard g(DcMutex());
    auto it = Dcs().find(dc);
    return it == Dcs().end() ? nullptr : it->second.hwnd;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    if (!ps) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!GetWnd(hwnd)) return nullptr;
    CaretHideForPaint(hwnd);
    NcPaintNow(hwnd);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    bool erase;
    HDC dc;
    {
        auto w = GetWnd(hwnd);
        if (!w) {
            DeleteObject(update);
            return nullptr;
        }
        UserLock g(UserMutex());
        if (w->update) {
            CombineRgn(update, w->update, nullptr, RGN_COPY);
            DeleteObject(w->update);
            w->update = nullptr;
        }
        w->internalPaint = false;
        erase = w->eraseNeeded;
        w->eraseNeeded = false;
        dc = MakeWindowDC(w.get(), false, (w->style & WS_CLIPCHILDREN) != 0, (w->style & WS_CLIPSIBLINGS) != 0, update, true);
    }
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    GetRgnBox(update, &ps->rcPaint);
    ps->fErase = FALSE;
    if (erase && dc) {
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
        if (auto w = GetWndQuiet(hwnd)) {
            UserLock g(UserMutex());
            ErasedOverChildren(w.get(), update);
        }
    }
    DeleteObject(update);
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps) return FALSE;
    if (ps->hdc) ReleaseDC(hwnd, ps->hdc);
    CaretShowAfterPaint(hwnd);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags)
{
    if (!hwnd) {
        std::vector<HWND> tops;
        {
            UserLock g(UserMutex());
            for (Wnd* t : DesktopWnd()->children) tops.push_back(t->hwnd);
        }
        for (HWND t : tops) RedrawWindow(t, rect, rgn, flags);
        return TRUE;
    }
    {
        auto w = GetWnd(hwnd);
        if (!w) return FALSE;
        UserLock g(UserMutex());
        if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT | RDW_NOERASE))
            InvalidateInternal(w.get(), rect, rgn, flags);
    }
    // Frames and backgrounds first, then the paints (RDW_UPDATENOW implies the erasing).
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateTree(hwnd, !(flags & RDW_NOCHILDREN), true);
    if (flags & RDW_UPDATENOW) UpdateTree(hwnd, !(flags & RDW_NOCHILDREN), false);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase)
{
    if (!hwnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) { return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE); }

BOOL ValidateRgn(HWND hwnd, HRGN rgn) { return RedrawWindow(hwnd, nullptr, rgn, RDW_VALIDATE); }

BOOL UpdateWindow(HWND hwnd)
{
    if (!GetWnd(hwnd)) return FALSE;
    return RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase)
{
    RECT box{};
    HRGN upd = CreateRectRgn(0, 0, 0, 0);
    {
        auto w = GetWnd(hwnd);
        if (!w) {
            DeleteObject(upd);
            return FALSE;
        }
        UserLock g(UserMutex());
        if (w->update) CombineRgn(upd, w->update, nullptr, RGN_COPY);
    }
    bool any = GetRgnBox(upd, &box) != NULLREGION;
    if (any && erase) EraseNow(hwnd, upd);
    DeleteObject(upd);
    if (rect) *rect = any ? box : RECT{0, 0, 0, 0};
    return any ? TRUE : FALSE;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase)
{
    if (!rgn) return ERROR;
    {
        auto w = GetWnd(hwnd);
        if (!w) return ERROR;
        UserLock g(UserMutex());
        if (w->update) CombineRgn(rgn, w->update, nullptr, RGN_COPY);
        else SetRectRgn(rgn, 0, 0, 0, 0);
    }
    if (erase) EraseNow(hwnd, rgn);
    RECT box;
    return GetRgnBox(rgn, &box);
}

BOOL LockWindowUpdate(HWND hwnd)
{
    HWND unlocked = nullptr;
    {
        UserLock g(UserMutex());
        if (hwnd) {
            if (!GetWnd(hwnd)) return FALSE;
            if (g_locked && g_locked != hwnd) return FALSE; // one window at a time
            g_locked = hwnd;
            return TRUE;
        }
        unlocked = g_locked;
        g_locked = nullptr;
    }
    // What was drawn meanwhile went nowhere: the window paints again.
    if (unlocked) RedrawWindow(unlocked, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

namespace {

// Moves the pixels of `area` (surface coordinates) by dx, dy within `clip`.
void MovePixels(cairo_surface_t* s, const RECT& area, int dx, int dy)
{
    if (IsRectEmpty(&area)) return;
    cairo_surface_flush(s);
    cairo_surface_t* copy = cairo_image_surface_create(cairo_image_surface_get_format(s), Width(area), Height(area));
    cairo_t* c1 = cairo_create(copy);
    cairo_set_source_surface(c1, s, -area.left, -area.top);
    cairo_set_operator(c1, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c1);
    cairo_destroy(c1);
    cairo_t* c2 = cairo_create(s);
    cairo_rectangle(c2, area.left + dx, area.top + dy, Width(area), Height(area));
    cairo_clip(c2);
    cairo_set_source_surface(c2, copy, area.left + dx, area.top + dy);
    cairo_set_operator(c2, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c2);
    cairo_destroy(c2);
    cairo_surface_destroy(copy);
    cairo_surface_mark_dirty(s);
}

} // namespace

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRgn, LPRECT updateRect,
                   UINT flags)
{
    RECT src, clipRect;
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    std::vector<HWND> kids;
    HWND top = nullptr;
    RECT damage{};
    {
        auto w = GetWnd(hwnd);
        if (!w) {
            DeleteObject(uncovered);
            return ERROR;
        }
        UserLock g(UserMutex());
        RECT client{0, 0, Width(w->rcClient), Height(w->rcClient)};
        src = scroll ? *scroll : client;
        IntersectRect(&src, &src, &client);
        clipRect = clip ? *clip : client;
        IntersectRect(&clipRect, &clipRect, &client);
        RECT dst = src;
        OffsetRect(&dst, dx, dy);
        RECT moved;
        IntersectRect(&moved, &dst, &clipRect);
        // Pixels come from `moved - (dx, dy)`, which must itself be visible.
        HRGN vis = VisibleRegion(w.get(), false, (w->style & WS_CLIPCHILDREN) != 0, (w->style & WS_CLIPSIBLINGS) != 0);
        POINT co = ClientOffsetInTop(w.get());
        OffsetRgn(vis, -co.x, -co.y);
        RECT visBox;
        bool simple = GetRgnBox(vis, &visBox) == SIMPLEREGION;
        IntersectRect(&moved, &moved, &visBox);
        RECT from = moved;
        OffsetRect(&from, -dx, -dy);
        IntersectRect(&from, &from, &visBox);
        RECT to = from;
        OffsetRect(&to, dx, dy);
        bool movedAny = false;
        if (cairo_surface_t* s = TopSurfaceOf(w.get()); s && simple) {
            movedAny = true;
            RECT surf = from;
            OffsetRect(&surf, co.x, co.y);
            MovePixels(s, surf, dx, dy);
            RECT d = to;
            OffsetRect(&d, co.x, co.y);
            damage = d;
            const Wnd* t = w.get();
            while (t->parent && !IsTopLevel(t)) t = t->parent;
            top = t->hwnd;
        }
        // Uncovered: the scrolled area within the clip that received no
        // pixels; all of it when none could be moved (a window partly covered).
        HRGN area = RectRgn(src);
        Intersect(area, clipRect);
        CombineRgn(uncovered, area, nullptr, RGN_COPY);
        if (movedAny) Subtract(uncovered, to);
        DeleteObject(area);
        DeleteObject(vis);
        // The window's pending update moves with its pixels.
        if (w->update) {
            HRGN inside = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(inside, w->update, nullptr, RGN_COPY);
            Intersect(inside, src);
            CombineRgn(w->update, w->update, inside, RGN_DIFF);
            OffsetRgn(inside, dx, dy);
            Intersect(inside, clipRect);
            CombineRgn(w->update, w->update, inside, RGN_OR);
            DeleteObject(inside);
        }
        if (flags & SW_SCROLLCHILDREN)
            for (Wnd* c : w->children) kids.push_back(c->hwnd);
        if (flags & SW_INVALIDATE)
            InvalidateInternal(w.get(), nullptr, uncovered, RDW_INVALIDATE | (flags & SW_ERASE ? RDW_ERASE : 0) | RDW_ALLCHILDREN);
    }
    if (top && !IsRectEmpty(&damage)) CurrentDisplayBackend()->SurfaceDamaged(top, damage);
    for (HWND k : kids) {
        RECT r;
        GetWindowRect(k, &r);
        POINT p{r.left, r.top};
        ScreenToClient(hwnd, &p);
        SetWindowPos(k, nullptr, p.x + dx, p.y + dy, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    if (updateRgn) CombineRgn(updateRgn, uncovered, nullptr, RGN_COPY);
    RECT box;
    int type = GetRgnBox(uncovered, &box);
    if (updateRect) *updateRect = box;
    DeleteObject(uncovered);
    return type;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN);
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR;
}

BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRgn, LPRECT updateRect)
{
    if (!dc) return FALSE;
    RECT src;
    if (scroll) src = *scroll;
    else GetClipBox(dc, &src);
    RECT clipRect = clip ? *clip : src;
    if (!clip) {
        RECT box;
        GetClipBox(dc, &box);
        clipRect = box;
    }
    RECT to = src;
    OffsetRect(&to, dx, dy);
    IntersectRect(&to, &to, &clipRect);
    RECT from = to;
    OffsetRect(&from, -dx, -dy);
    BitBlt(dc, to.left, to.top, Width(to), Height(to), dc, from.left, from.top, SRCCOPY);
    HRGN area = CreateRectRgn(src.left, src.top, src.right, src.bottom);
    HRGN cut = CreateRectRgn(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
    CombineRgn(area, area, cut, RGN_AND);
    SetRectRgn(cut, to.left, to.top, to.right, to.bottom);
    CombineRgn(area, area, cut, RGN_DIFF);
    DeleteObject(cut);
    if (updateRgn) CombineRgn(updateRgn, area, nullptr, RGN_COPY);
    if (updateRect) GetRgnBox(area, updateRect);
    DeleteObject(area);
    return TRUE;
}

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw)
{
    bool displayed;
    {
        auto w = GetWnd(hwnd);
        if (!w) return 0;
        UserLock g(UserMutex());
        if (w->shape && w->shape != rgn) DeleteObject(w->shape);
        w->shape = rgn;
        displayed = IsDisplayed(w.get());
    }
    if (displayed) CurrentDisplayBackend()->TopLevelShaped(hwnd, rgn);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (redraw ? 0 : SWP_NOREDRAW));
    if (redraw) {
        // What the old shape covered in the parent shows again.
        HWND parent = GetAncestor(hwnd, GA_PARENT);
        if (parent && parent != GetDesktopWindow()) {
            RECT r;
            GetWindowRect(hwnd, &r);
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
            RedrawWindow(parent, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn)
{
    auto w = GetWnd(hwnd);
    if (!w || !rgn) return ERROR;
    UserLock g(UserMutex());
    if (!w->shape) return ERROR;
    return CombineRgn(rgn, w->shape, nullptr, RGN_COPY);
}
