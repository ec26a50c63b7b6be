/*
 * Implements a script object for a stretch of text in a file, identified by a path and the names
 * of two bookmarks. Operations on the text ask CXBookmark for the current positions through
 * FindEnds, then get the editor window from EditorOf, which may open the file, and send it a
 * message. Script properties live apart from this in a map of owned VARIANTs under a lock, because
 * several threads may reach them. Store and Load carry the path, the mark names and the
 * properties.
 */
#include "app/shared/CXBlock.h"

#include "app/shared/CXBookmark.h"
#include "app/shared/CXRange.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/VariantArchive.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/ScriptEditRequest.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

namespace {

// A missing path and a directory both give false, so EditorOf does not ask the main frame to open
// them.
bool IsFile(const CString& path)
{
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The editor window of the block's file, opened when it is not: null when
// there is none.
HWND EditorOf(const CString& path)
{
    if (!IsFile(path)) return nullptr;
    // The options and the path are passed by address, which works because the send returns only
    // after the message has been handled.
    OpenDocumentOptions options;
    const LRESULT document = SendToMainFrame(UM_OPEN_DOCUMENT, reinterpret_cast<WPARAM>(&options),
                                             reinterpret_cast<LPARAM>(path.GetString()));
    if (!document) return nullptr;
    auto* view = reinterpret_cast<CWnd*>(SendToMainFrame(UM_GET_SOURCE_VIEW, 0, document));
    // The view can exist without a live window, so the handle is tested before callers send to it.
    return view && ::IsWindow(view->m_hWnd) ? view->m_hWnd : nullptr;
}

// The positions count only when found is true; a lookup that fails at the end mark has already
// filled in the start.
struct Ends {
    bool found = false;
    TextPosition start, end;
};

Ends FindEnds(const CXBlock& block)
{
    Ends e;
    e.found = block.FindEnds(e.start.line, e.start.character, e.end.line, e.end.character);
    return e;
}

// One table, built on first use, serves every block. The handlers therefore capture no block but
// take it from the call through Self.
std::shared_ptr<const DispatchTable> BlockTable()
{
    static const std::shared_ptr<const DispatchTable> table = [] {
        auto t = std::make_shared<DispatchTable>();
        const auto self = [](DispCall& c) -> CXBlock& { return *DispatchObject::Self<CXBlock>(c); };
        const auto text = [&](const char16_t* name, DISPID id, CString CXBlock::*member) {
            // The member pointer is captured by value, since the handler outlives this helper's
            // parameters.
            t->Property(name, id, VT_BSTR, [member](DispCall& c) {
                c.Return(static_cast<LPCTSTR>(DispatchObject::Self<CXBlock>(c)->*member));
            });
        };
        const auto number = [&](const char16_t* name, DISPID id, int CXBlock::*member) {
            t->Property(name, id, VT_I4, [member](DispCall& c) {
                c.Return(static_cast<LONG>(DispatchObject::Self<CXBlock>(c)->*member));
            });
        };
        t->Property(u"type", 1, VT_BSTR, [](DispCall& c) { c.Return(u"Block"); });
        text(u"path", 2, &CXBlock::m_strPath);
        text(u"startName", 3, &CXBlock::m_strStartName);
        text(u"endName", 4, &CXBlock::m_strEndName);
        number(u"startLineIndex", 5, &CXBlock::m_nStartLine);
        number(u"startCharIndex", 6, &CXBlock::m_nStartChar);
        number(u"endLineIndex", 7, &CXBlock::m_nEndLine);
        number(u"endCharIndex", 8, &CXBlock::m_nEndChar);
        t->Property(u"range", 9, VT_VARIANT, [self](DispCall& c) {
            const Ends e = FindEnds(self(c));
            // Without both ends the property returns no value and raises no error.
            if (!e.found) return;
            auto* range = new CXRange(e.start.line, e.start.character, e.end.line, e.end.character);
            // GetIDispatch(FALSE) adds no reference, so the creator's reference must last until
            // the result has been handed over; only then is it released.
            c.Return(range->GetIDispatch(FALSE));
            range->ExternalRelease();
        });
        t->Method(u"valid", 10, VT_BOOL, {}, [self](DispCall& c) { c.Return(FindEnds(self(c)).found); });
        t->Method(u"select", 11, VT_BOOL, {}, [self](DispCall& c) {
            Ends e = FindEnds(self(c));
            // The marks are looked up first, so a block without valid ends does not cause its file
            // to be opened.
            const HWND window = e.found ? EditorOf(self(c).m_strPath) : nullptr;
            if (!window) return c.Return(false);
            ::SendMessage(window, UM_EDITOR_SET_SELECTION, reinterpret_cast<WPARAM>(&e.start),
                          reinterpret_cast<LPARAM>(&e.end));
            c.Return(true);
        });
        t->Method(u"readValue", 12, VT_BSTR, {}, [self](DispCall& c) {
            const Ends e = FindEnds(self(c));
            const HWND window = e.found ? EditorOf(self(c).m_strPath) : nullptr;
            TextRangeRequest request;
            request.startLine = e.start.line;
            request.startChar = e.start.character;
            request.endLine = e.end.line;
            request.endChar = e.end.character;
            LineOutlineInfo outline;
            request.outline = &outline;
            // A null window stands for missing ends as well as for a missing editor; the positions
            // filled in above then go unused, and the script gets an empty text.
            if (!window || !::SendMessage(window, UM_EDITOR_GET_TEXT, 0, reinterpret_cast<LPARAM>(&request)))
                return c.Return(u"");
            c.Return(request.text.View());
        });
        t->Method(u"writeValue", 13, VT_BOOL, {DispParam{VT_VARIANT, false}}, [self](DispCall& c) {
            const Ends e = FindEnds(self(c));
            const HWND window = e.found ? EditorOf(self(c).m_strPath) : nullptr;
            if (!window) return c.Return(false);
            const CString text(c.ArgStr(0).c_str());
            ScriptEditRequest request;
            request.kind = ScriptEditRequest::Replace;
            request.start = e.start;
            request.end = e.end;
            // The request points to the local text, which must live until the send returns.
            request.text = &text;
            // A document not enabled for editing refuses: false, no error.
            c.Return(::SendMessage(window, UM_EDITOR_SCRIPT_EDIT, 0, reinterpret_cast<LPARAM>(&request)) != 0);
        });
        t->Method(u"remove", 14, VT_EMPTY, {}, [self](DispCall& c) {
            CXBlock& b = self(c);
            // The ends must be looked up before the marks are removed, because FindEnds depends on
            // them. Afterwards the result decides only whether the editor is redrawn.
            const Ends e = FindEnds(b);
            CXBookmark::RemoveMark(b.m_strPath, b.m_strStartName);
            CXBookmark::RemoveMark(b.m_strPath, b.m_strEndName);
            if (e.found)
                if (HWND window = ::IsWindow(GetMainFrameWindow()) ? EditorOf(b.m_strPath) : nullptr)
                    ::InvalidateRect(window, nullptr, FALSE);
            // With the start name empty, FindEnds fails from here on and "valid" gives false. The
            // path and the properties remain.
            b.m_strStartName.Empty();
            b.m_strEndName.Empty();
        });
        t->Method(u"getProperty", 15, VT_VARIANT, {DispParam{VT_VARIANT, false}, DispParam{VT_VARIANT, true}},
                  [self](DispCall& c) {
                      CXBlock& b = self(c);
                      const std::u16string name = c.ArgStr(0);
                      // Held until the result has been handed over, as another thread could
                      // otherwise replace or erase the entry in between.
                      std::lock_guard lock(b.m_valuesLock);
                      if (auto it = b.m_values.find(name); it != b.m_values.end()) return c.ReturnVariant(it->second);
                      // The second argument is the default for an unknown name. If it was omitted
                      // it arrives as VT_ERROR, and nothing is returned.
                      if (c.ArgCount() > 1 && V_VT(&c.Arg(1)) != VT_ERROR) c.ReturnVariant(c.Arg(1));
                  });
        t->Method(u"setProperty", 16, VT_BOOL, {DispParam{VT_VARIANT, false}, DispParam{VT_VARIANT, false}},
                  [self](DispCall& c) {
                      CXBlock& b = self(c);
                      VARIANT copy;
                      VariantInit(&copy);
                      const VARIANT& value = c.Arg(1);
                      // Copied before the lock is taken, which keeps the locked part short, and
                      // with by-reference arguments resolved, so the map does not refer to the
                      // caller's variables.
                      VariantCopyInd(&copy, const_cast<VARIANT*>(&value));
                      VARIANT old;
                      VariantInit(&old);
                      {
                          std::lock_guard lock(b.m_valuesLock);
                          // The map takes over the contents of the copy, which is why the copy is
                          // not cleared here. If the name exists, try_emplace changes nothing; the
                          // old contents then move out to be cleared and the new ones take their
                          // place.
                          auto [it, added] = b.m_values.try_emplace(c.ArgStr(0), copy);
                          if (!added) {
                              old = it->second;
                              it->second = copy;
                          }
                      }
                      VariantClear(&old); // outside the lock: a released object may run code
                      c.Return(true);
                  });
        t->Method(u"removeProperty", 17, VT_VARIANT, {DispParam{VT_VARIANT, false}}, [self](DispCall& c) {
            CXBlock& b = self(c);
            VARIANT old;
            VariantInit(&old);
            {
                std::lock_guard lock(b.m_valuesLock);
                if (auto it = b.m_values.find(c.ArgStr(0)); it != b.m_values.end()) {
                    // Erasing an entry does not release what its VARIANT owns, so the contents
                    // move out first. They are returned and cleared after the lock is gone; an
                    // unknown name returns an empty value.
                    old = it->second;
                    b.m_values.erase(it);
                }
            }
            c.ReturnVariant(old);
            VariantClear(&old);
        });
        return t;
    }();
    return table;
}

} // namespace

CXBlock::CXBlock(LPCTSTR path, LPCTSTR startName, LPCTSTR endName)
    : DispatchObject(BlockTable()), m_strPath(path ? path : u""), m_strStartName(startName ? startName : u""),
      m_strEndName(endName ? endName : u"")
{
}

CXBlock::~CXBlock()
{
    // The map destroys plain VARIANT structures without releasing their strings or objects, so
    // each is cleared here.
    for (auto& [name, value] : m_values) VariantClear(&value);
}

// Lines below zero mean that a mark was not found. On false the output arguments may be partly
// written, so callers must test the result first.
bool CXBlock::FindEnds(int& startLine, int& startChar, int& endLine, int& endChar) const
{
    if (m_strStartName.IsEmpty()) return false;
    startLine = CXBookmark::MarkLine(m_strPath, m_strStartName, &startChar);
    if (startLine < 0) return false;
    if (m_strEndName.IsEmpty()) {
        endLine = startLine;
        endChar = startChar;
        return true;
    }
    endLine = CXBookmark::MarkLine(m_strPath, m_strEndName, &endChar);
    return endLine >= 0;
}

// Writes a version, the path and both mark names, then pairs of name and value, closed by an empty
// name instead of preceded by a count.
void CXBlock::Store(CArchive& ar) const
{
    ar << static_cast<int32_t>(1);
    ar << m_strPath << m_strStartName << m_strEndName;
    std::lock_guard lock(m_valuesLock);
    for (const auto& [name, value] : m_values) {
        // An empty name would be read back as the end of the list. Empty values are left out too,
        // so after loading such a property is absent and getProperty gives its default.
        if (name.empty() || V_VT(&value) == VT_EMPTY) continue;
        ar << CString(std::u16string_view(name));
        WriteVariant(value, ar);
    }
    ar << CString();
}

// Succeeds on reaching the empty name that closes the list. Another version or an archive
// exception gives false, and whatever was read before an exception stays in the block.
bool CXBlock::Load(CArchive& ar)
{
    try {
        int32_t version = 0;
        ar >> version;
        if (version != 1) return false;
        ar >> m_strPath >> m_strStartName >> m_strEndName;
        // One object table serves all records of this block, so it is created outside the loop.
        ObjectsReadMap objects;
        for (;;) {
            CString name;
            ar >> name;
            if (name.IsEmpty()) return true;
            VARIANT value;
            VariantInit(&value);
            ReadVariant(ar, value, objects);
            VARIANT old;
            VariantInit(&old);
            {
                std::lock_guard lock(m_valuesLock);
                // A stored property replaces one of the same name, and other existing properties
                // stay. As in setProperty, the map takes over the value and the old contents are
                // cleared after the lock is released.
                auto [it, added] = m_values.try_emplace(std::u16string(name.View()), value);
                if (!added) {
                    old = it->second;
                    it->second = value;
                }
            }
            VariantClear(&old);
        }
    } catch (CException* e) {
        // MFC exceptions are thrown as pointers, so the handler that ends one must delete it.
        e->Delete();
        return false;
    }
}
