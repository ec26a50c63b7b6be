/*
 * Makes named marks in a file reachable from scripts. BookmarkTable maps the script members onto a
 * CXBookmark; its handlers reach the marks through MarkLine, RemoveMark, PlaceMark and the message
 * behind "go", which address the main window by path and name. Set drops the object's old marks
 * before it places new ones under fresh names from MakeMarkName. An empty m_strEndName stands for
 * a bookmark with a single mark, and the helpers rely on that.
 */
#include "app/shared/CXBookmark.h"

#include "app/shared/CXRange.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "editor/lines/CBookmark.h"
#include "mainframe/MainFrameMessages.h"

#include <atomic>
#include <cstdio>
#include <ctime>

namespace {

// Atomic, so that names made on different threads still take different counts.
std::atomic<unsigned> g_markCounter{0};

// Hands a new mark to the main window, which takes it over; without a main
// window it is freed here.
void PlaceMark(const CString& path, CBookmark* mark)
{
    if (!GetMainFrameWindow()) {
        delete mark;
        return;
    }
    SendToMainFrame(UM_SET_BOOKMARK, reinterpret_cast<WPARAM>(path.GetString()), reinterpret_cast<LPARAM>(mark));
}

// A bookmark of two marks counts as found only while both are; with a single mark the empty end
// name skips the second question.
VARIANT_BOOL Found(const CXBookmark& b)
{
    if (b.m_strName.IsEmpty() || CXBookmark::MarkLine(b.m_strPath, b.m_strName) < 0) return VARIANT_FALSE;
    if (!b.m_strEndName.IsEmpty() && CXBookmark::MarkLine(b.m_strPath, b.m_strEndName) < 0) return VARIANT_FALSE;
    return VARIANT_TRUE;
}

// RemoveMark ignores an empty name, so a bookmark with one mark needs no test here. The names are
// emptied even without a path, which leaves a second call nothing to do.
void RemoveMarks(CXBookmark& b)
{
    if (!b.m_strPath.IsEmpty()) {
        CXBookmark::RemoveMark(b.m_strPath, b.m_strName);
        CXBookmark::RemoveMark(b.m_strPath, b.m_strEndName);
    }
    b.m_strName.Empty();
    b.m_strEndName.Empty();
}

void Set(CXBookmark& b, DispCall& c)
{
    long first = 0, last = 0;
    const VARIANT& arg = c.ArgCount() > 0 ? c.Arg(0) : VARIANT{};
    if (auto* range = static_cast<CXRange*>(VariantToObject(arg, RUNTIME_CLASS(CXRange)))) {
        first = range->m_nStartLine;
        last = range->m_nEndLine;
    } else {
        first = GetIntParam(arg, u"1", u"Bookmark.set()");
        const VARIANT& end = c.ArgCount() > 1 ? c.Arg(1) : VARIANT{};
        last = V_VT(&end) == VT_EMPTY || V_VT(&end) == VT_ERROR ? first : VariantToInt(end, first);
    }
    // The arguments have been read by now, so an error raised while reading them leaves the old
    // marks and names as they were.
    RemoveMarks(b);
    b.m_strName = MakeMarkName(false);
    if (first < last) b.m_strEndName = MakeMarkName(false);
    PlaceMark(b.m_strPath, new CBookmark(b.m_strName, static_cast<int>(first), CBookmark::kOrdinary));
    if (!b.m_strEndName.IsEmpty())
        PlaceMark(b.m_strPath, new CBookmark(b.m_strEndName, static_cast<int>(last), CBookmark::kOrdinary));
    c.Return(true);
}

// Built at the first call and shared by the bookmarks from then on, so the handlers hold no
// object: they find theirs through `self`.
std::shared_ptr<const DispatchTable> BookmarkTable()
{
    static const std::shared_ptr<const DispatchTable> table = [] {
        auto t = std::make_shared<DispatchTable>();
        const auto self = [](DispCall& c) -> CXBookmark& { return *DispatchObject::Self<CXBookmark>(c); };
        // The handlers outlive this builder, so they copy `member` and `self`. A property that is
        // not writable is registered with an empty put handler.
        const auto text = [&](const char16_t* name, DISPID id, CString CXBookmark::*member, bool writable) {
            DispHandler put;
            if (writable)
                put = [member, self](DispCall& c) { self(c).*member = c.ArgStr(c.ArgCount() - 1).c_str(); };
            t->Property(
                name, id, VT_BSTR,
                [member, self](DispCall& c) { c.Return(static_cast<LPCTSTR>(self(c).*member)); }, put);
        };
        t->Property(u"type", 1, VT_BSTR, [](DispCall& c) { c.Return(u"Bookmark"); });
        text(u"path", 2, &CXBookmark::m_strPath, false);
        text(u"name", 3, &CXBookmark::m_strName, false);
        text(u"text", 4, &CXBookmark::m_strText, false);
        // The line given at construction, not asked again; startLineIndex and endLineIndex below
        // ask the main window.
        t->Property(u"lineIndex", 5, VT_I4, [self](DispCall& c) { c.Return(static_cast<LONG>(self(c).m_nLine)); });
        text(u"key", 6, &CXBookmark::m_strName, false);
        text(u"hashKey", 7, &CXBookmark::m_strHashKey, false);
        text(u"description", 8, &CXBookmark::m_strDescription, true);
        text(u"sortValue", 9, &CXBookmark::m_strSortValue, true);
        for (const auto& [name, id, end] : {std::tuple{u"startLineIndex", 10, false}, std::tuple{u"endLineIndex", 11, true}}) {
            t->Property(name, id, VT_VARIANT, [self, end = end](DispCall& c) {
                CXBookmark& b = self(c);
                // Without an end mark, endLineIndex answers with the start mark's line. A mark
                // that is not found leaves the result unset.
                const CString& mark = end && !b.m_strEndName.IsEmpty() ? b.m_strEndName : b.m_strName;
                if (mark.IsEmpty()) return;
                if (const int line = CXBookmark::MarkLine(b.m_strPath, mark); line >= 0) c.Return(static_cast<LONG>(line));
            });
        }
        t->Method(u"set", 12, VT_BOOL, {DispParam{VT_VARIANT, false}, DispParam{VT_VARIANT, true}},
                  [self](DispCall& c) { Set(self(c), c); });
        t->Method(u"go", 13, VT_BOOL, {}, [self](DispCall& c) {
            CXBookmark& b = self(c);
            // An empty name answers false before any message is sent.
            c.Return(!b.m_strName.IsEmpty() &&
                     SendToMainFrame(UM_GO_TO_BOOKMARK, reinterpret_cast<WPARAM>(b.m_strPath.GetString()),
                                     reinterpret_cast<LPARAM>(b.m_strName.GetString())) != 0);
        });
        t->Method(u"valid", 14, VT_BOOL, {}, [self](DispCall& c) { c.Return(Found(self(c)) == VARIANT_TRUE); });
        t->Method(u"remove", 15, VT_BOOL, {}, [self](DispCall& c) {
            RemoveMarks(self(c));
            c.Return(true);
        });
        return t;
    }();
    return table;
}

} // namespace

// With T for the time digits, count 26 gives T1a in hex and T26 in decimal.
CString MakeMarkName(bool decimalCounter)
{
    const unsigned count = ++g_markCounter;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, decimalCounter ? "%llx%u" : "%llx%x",
                  static_cast<unsigned long long>(std::time(nullptr)), count);
    CString name;
    for (const char* p = buffer; *p; ++p) name += static_cast<TCHAR>(*p);
    return name;
}

CXBookmark::CXBookmark(LPCTSTR path, LPCTSTR name, LPCTSTR text, int line)
    : DispatchObject(BookmarkTable()), m_strPath(path ? path : u""), m_strName(name ? name : u""),
      m_strText(text ? text : u""), m_nLine(line)
{
}

CXBookmark::CXBookmark(LPCTSTR path, LPCTSTR startName, LPCTSTR endName, bool ownsMarks)
    : DispatchObject(BookmarkTable()), m_strPath(path ? path : u""), m_strName(startName ? startName : u""),
      m_strEndName(endName ? endName : u""), m_strHashKey(MakeMarkName(false)), m_nLine(-1), m_ownsMarks(ownsMarks)
{
}

int CXBookmark::MarkLine(const CString& path, const CString& name, int* column)
{
    if (path.IsEmpty() || name.IsEmpty()) return -1;
    // The main window writes its answer into this local object, so the send has to finish before
    // the method goes on. `column` is written only on success.
    CBookmark question;
    question.m_strName = name;
    if (!SendToMainFrame(UM_GET_BOOKMARK, reinterpret_cast<WPARAM>(path.GetString()),
                         reinterpret_cast<LPARAM>(&question)))
        return -1;
    if (column) *column = question.m_nColumn;
    return question.m_nLine;
}

void CXBookmark::RemoveMark(const CString& path, const CString& name)
{
    if (path.IsEmpty() || name.IsEmpty()) return;
    SendToMainFrame(UM_REMOVE_BOOKMARK, reinterpret_cast<WPARAM>(path.GetString()),
                    reinterpret_cast<LPARAM>(name.GetString()));
}

void CXBookmark::OnFinalRelease()
{
    // A script's bookmark goes with the object.
    if (m_ownsMarks) RemoveMarks(*this);
}
