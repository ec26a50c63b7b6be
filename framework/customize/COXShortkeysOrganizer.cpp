/*
 * Keeps accelerator tables as editable lists and turns them back into handles. Attach records the
 * frame and BuildTables copies the live tables into m_tables, keyed by template pointer, with null
 * for the frame's own. The assign and remove calls change these copies and put what they take out
 * into m_removedTables, so live windows notice nothing until ApplyTables creates new handles,
 * installs them and destroys older ones that nothing uses. SaveState and LoadState pass the copies
 * through Serialize, and a successful LoadState applies them. A frame must be attached before
 * tables are edited, applied, saved or loaded.
 */
#include "framework/customize/COXShortkeysOrganizer.h"

#include "framework/customize/COXRegistryValFile.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/keyboard.h"

#include <algorithm>
#include <cwctype>

IMPLEMENT_DYNAMIC(COXShortkeysOrganizer, CObject)

namespace {

// FNOINVERT does not affect which keys are pressed, so it is left out of comparisons:
// FVIRTKEY|FCONTROL|FNOINVERT matches FVIRTKEY|FCONTROL.
constexpr BYTE kComparedFlags = static_cast<BYTE>(~FNOINVERT);

// FVIRTKEY takes part in the comparison, so a character entry and a virtual-key entry with the
// same key value count as different keys.
bool SameKey(const ACCEL& a, BYTE fVirt, WORD key)
{
    return (a.fVirt & kComparedFlags) == (fVirt & kComparedFlags) && a.key == key;
}

// Every document template of the application, in order.
std::vector<CDocTemplate*> Templates()
{
    std::vector<CDocTemplate*> out;
    CWinApp* app = AfxGetApp();
    if (!app) return out;
    for (POSITION pos = app->GetFirstDocTemplatePosition(); pos;)
        if (CDocTemplate* t = app->GetNextDocTemplate(pos)) out.push_back(t);
    return out;
}

// Frames are reached through the views, so a document without views contributes none and a frame
// with two views, as in a splitter, is passed to f twice. f must tolerate such repeats.
template <class F>
void ForEachViewFrame(CDocTemplate* docTemplate, F&& f)
{
    for (POSITION docPos = docTemplate->GetFirstDocPosition(); docPos;) {
        CDocument* doc = docTemplate->GetNextDoc(docPos);
        if (!doc) continue;
        for (POSITION viewPos = doc->GetFirstViewPosition(); viewPos;) {
            CView* view = doc->GetNextView(viewPos);
            if (!view) continue;
            if (CFrameWnd* frame = view->GetParentFrame()) f(frame);
        }
    }
}

bool EqualsNoCase(const CString& a, const char16_t* b)
{
    return a.CompareNoCase(b) == 0;
}

} // namespace

COXShortkeysOrganizer::COXShortkeysOrganizer() = default;

COXShortkeysOrganizer::~COXShortkeysOrganizer()
{
    // Handles still installed in a frame or a template belong to their users
    // now; only those nothing uses go.
    DestroyUnusedHandles();
    // Handles still in use are left in this list by the call above; clearing it forgets them
    // without destroying the tables.
    m_createdTables.clear();
    m_tables.clear();
    m_removedTables.clear();
}

// The stored pointer may outlive its window, so it is compared but not dereferenced here.
// FromHandlePermanent makes no temporary object, and comparing its answer also catches a handle
// value that now belongs to another window.
CFrameWnd* COXShortkeysOrganizer::LiveFrame() const
{
    if (!m_pFrameWnd || !m_hWndFrame || !::IsWindow(m_hWndFrame)) return nullptr;
    return CWnd::FromHandlePermanent(m_hWndFrame) == m_pFrameWnd ? m_pFrameWnd : nullptr;
}

bool COXShortkeysOrganizer::IsHandleInUse(HACCEL hAccel) const
{
    if (!hAccel) return false;
    CFrameWnd* frame = LiveFrame();
    if (frame && frame->m_hAccelTable == hAccel) return true;
    // The lambda cannot return from this method, so it gathers its answer here across the frames
    // of one template.
    bool used = false;
    for (CDocTemplate* t : Templates()) {
        if (t->m_hAccelTable == hAccel) return true;
        ForEachViewFrame(t, [&](CFrameWnd* f) { used = used || f->m_hAccelTable == hAccel; });
        if (used) return true;
    }
    return false;
}

// Rebuilds the list from the handles still in use. Null entries, which a failed creation leaves
// behind, are dropped on the way.
void COXShortkeysOrganizer::DestroyUnusedHandles()
{
    std::vector<HACCEL> kept;
    for (HACCEL h : m_createdTables) {
        if (!h) continue;
        if (IsHandleInUse(h))
            kept.push_back(h);
        else
            ::DestroyAcceleratorTable(h);
    }
    m_createdTables.swap(kept);
}

// One organizer serves one frame at a time: a second Attach fails until Detach is called. The
// window handle is noted beside the pointer because LiveFrame needs both.
BOOL COXShortkeysOrganizer::Attach(CFrameWnd* pFrameWnd, BOOL bBuildTables)
{
    if (m_pFrameWnd || !pFrameWnd) return FALSE;
    m_pFrameWnd = pFrameWnd;
    m_hWndFrame = pFrameWnd->m_hWnd;
    return bBuildTables ? BuildTables() : TRUE;
}

// Edits not yet applied are lost with the copies. m_createdTables is kept, so handles made by
// earlier applies stay listed.
BOOL COXShortkeysOrganizer::Detach()
{
    if (m_pFrameWnd) {
        m_pFrameWnd = nullptr;
        m_hWndFrame = nullptr;
        m_tables.clear();
        m_removedTables.clear();
    }
    return TRUE;
}

// Starts again from the live tables and so discards pending edits. A frame or template without a
// handle gets no copy, and edits for it fail until AddTable gives it one.
BOOL COXShortkeysOrganizer::BuildTables()
{
    if (!m_pFrameWnd) return FALSE;
    m_tables.clear();
    if (m_pFrameWnd->m_hAccelTable) AddTable(nullptr, m_pFrameWnd->m_hAccelTable);
    // Template tables are taken only when the attached frame is the application's main MDI window;
    // ApplyTables uses the same condition.
    if (m_pFrameWnd == AfxGetMainWnd() && m_pFrameWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        for (CDocTemplate* t : Templates())
            if (t->m_hAccelTable) AddTable(t, t->m_hAccelTable);
    return TRUE;
}

// Keeps at most one copy per template, which the lookups rely on. A null handle is accepted and
// gives an empty table to fill. Adding may move the vector's storage, so pointers from FindTable
// must not be held across this call.
BOOL COXShortkeysOrganizer::AddTable(CDocTemplate* pDocTemplate, HACCEL hAccelTable)
{
    if (!m_pFrameWnd || FindTable(pDocTemplate)) return FALSE;
    OXACCELTABLE table;
    table.m_docTemplate = pDocTemplate;
    // With a null buffer the call returns the number of entries, which sizes the vector for the
    // real copy.
    const int count = hAccelTable ? ::CopyAcceleratorTable(hAccelTable, nullptr, 0) : 0;
    if (count > 0) {
        table.m_accelerators.resize(static_cast<size_t>(count));
        ::CopyAcceleratorTable(hAccelTable, table.m_accelerators.data(), count);
    }
    m_tables.push_back(std::move(table));
    return TRUE;
}

// Makes a new handle on each successful call and lists it in m_createdTables, so the organizer
// destroys it later and the caller must not. Without a copy for the template the result is null.
HACCEL COXShortkeysOrganizer::CreateAccelTable(CDocTemplate* pDocTemplate)
{
    const OXACCELTABLE* table = m_pFrameWnd ? FindTable(pDocTemplate) : nullptr;
    if (!table) return nullptr;
    std::vector<ACCEL> buffer = table->m_accelerators;
    HACCEL h = ::CreateAcceleratorTable(buffer.data(), static_cast<int>(buffer.size()));
    m_createdTables.push_back(h);
    return h;
}

// Installs whatever CreateAccelTable returns, null included, so the tables must be built or added
// first. Replaced handles go last, because IsHandleInUse would still find them before the switch.
BOOL COXShortkeysOrganizer::ApplyTables()
{
    if (!m_pFrameWnd) return FALSE;
    m_pFrameWnd->m_hAccelTable = CreateAccelTable(nullptr);
    if (m_pFrameWnd == AfxGetMainWnd() && m_pFrameWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) {
        for (CDocTemplate* t : Templates()) {
            HACCEL created = CreateAccelTable(t);
            // The old handle tells which document frames still follow their template; a frame
            // given a different table of its own keeps it.
            HACCEL previous = t->m_hAccelTable;
            t->m_hAccelTable = created;
            ForEachViewFrame(t, [&](CFrameWnd* f) {
                if (f->m_hAccelTable == previous) f->m_hAccelTable = created;
            });
        }
    }
    // The removed lists cover edits since the last apply, so they start empty again here.
    m_removedTables.clear();
    // What an earlier apply made and nothing uses now (the tables just
    // replaced) can go; the framework's own tables are left to their owners.
    DestroyUnusedHandles();
    return TRUE;
}

// A null template is a valid key, meaning the frame's own table. The pointer leads into m_tables
// and goes stale when that vector is rebuilt, extended or swapped by a load.
OXACCELTABLE* COXShortkeysOrganizer::FindTable(CDocTemplate* pDocTemplate)
{
    for (OXACCELTABLE& t : m_tables)
        if (t.m_docTemplate == pDocTemplate) return &t;
    return nullptr;
}

const OXACCELTABLE* COXShortkeysOrganizer::FindTable(CDocTemplate* pDocTemplate) const
{
    return const_cast<COXShortkeysOrganizer*>(this)->FindTable(pDocTemplate);
}

// The list for a template is made by the first remove call on it, so null means no removal was
// asked for since the lists were last cleared.
OXACCELTABLE* COXShortkeysOrganizer::FindRemovedTable(CDocTemplate* pDocTemplate)
{
    for (OXACCELTABLE& t : m_removedTables)
        if (t.m_docTemplate == pDocTemplate) return &t;
    return nullptr;
}

const OXACCELTABLE* COXShortkeysOrganizer::FindRemovedTable(CDocTemplate* pDocTemplate) const
{
    return const_cast<COXShortkeysOrganizer*>(this)->FindRemovedTable(pDocTemplate);
}

// Keeps a key from being bound twice. With Ctrl+S on command 100, assigning it to 200 fails
// without bReplace, even if the command were the same; with bReplace the entry for 100 moves to
// the removed list and one for 200 is appended.
BOOL COXShortkeysOrganizer::AssignAccelerator(CDocTemplate* pDocTemplate, BYTE fVirt, WORD key, WORD cmd,
                                              BOOL bReplace)
{
    if (!m_pFrameWnd || !FindTable(pDocTemplate)) return FALSE;
    // FindCommand returns 0 for an unbound key, so an entry whose command is 0 looks unbound here.
    const WORD bound = FindCommand(pDocTemplate, fVirt, key);
    if (bound) {
        if (!bReplace) return FALSE;
        RemoveAccelerator(fVirt, key, bound, pDocTemplate);
    }
    FindTable(pDocTemplate)->m_accelerators.push_back(ACCEL{fVirt, key, cmd});
    return TRUE;
}

BOOL COXShortkeysOrganizer::AssignAccelerator(CDocTemplate* pDocTemplate, const ACCEL& accel, BOOL bReplace)
{
    return AssignAccelerator(pDocTemplate, accel.fVirt, accel.key, accel.cmd, bReplace);
}

// Takes out the first entry matching key, flags and command. TRUE means that the table exists, not
// that an entry was found; the removed list is created in either case.
BOOL COXShortkeysOrganizer::RemoveAccelerator(BYTE fVirt, WORD key, WORD cmd, CDocTemplate* pDocTemplate)
{
    OXACCELTABLE* table = m_pFrameWnd ? FindTable(pDocTemplate) : nullptr;
    if (!table) return FALSE;
    if (!FindRemovedTable(pDocTemplate)) {
        OXACCELTABLE removed;
        removed.m_docTemplate = pDocTemplate;
        m_removedTables.push_back(std::move(removed));
        table = FindTable(pDocTemplate);
    }
    auto& entries = table->m_accelerators;
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const ACCEL& a) { return SameKey(a, fVirt, key) && a.cmd == cmd; });
    if (it != entries.end()) {
        // Copied before the erase, which invalidates the iterator.
        FindRemovedTable(pDocTemplate)->m_accelerators.push_back(*it);
        entries.erase(it);
    }
    return TRUE;
}

BOOL COXShortkeysOrganizer::RemoveAccelerator(const ACCEL& accel, CDocTemplate* pDocTemplate)
{
    return RemoveAccelerator(accel.fVirt, accel.key, accel.cmd, pDocTemplate);
}

// Unlike RemoveAccelerator, this moves every entry of the command, whatever its key.
BOOL COXShortkeysOrganizer::RemoveCommandAccelerators(WORD cmd, CDocTemplate* pDocTemplate)
{
    OXACCELTABLE* table = m_pFrameWnd ? FindTable(pDocTemplate) : nullptr;
    if (!table) return FALSE;
    if (!FindRemovedTable(pDocTemplate)) {
        OXACCELTABLE removed;
        removed.m_docTemplate = pDocTemplate;
        m_removedTables.push_back(std::move(removed));
        table = FindTable(pDocTemplate);
    }
    OXACCELTABLE* removed = FindRemovedTable(pDocTemplate);
    auto& entries = table->m_accelerators;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->cmd == cmd) {
            removed->m_accelerators.push_back(*it);
            // erase returns the following entry, so the iterator must not be advanced as well, or
            // a neighbouring match would be passed over.
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    return TRUE;
}

// 0 stands alike for no frame, no table and no binding.
WORD COXShortkeysOrganizer::FindCommand(CDocTemplate* pDocTemplate, BYTE fVirt, WORD key) const
{
    const OXACCELTABLE* table = m_pFrameWnd ? FindTable(pDocTemplate) : nullptr;
    if (!table) return 0;
    for (const ACCEL& a : table->m_accelerators)
        if (SameKey(a, fVirt, key)) return a.cmd;
    return 0;
}

// Removals are appended, so if a key was removed more than once the earliest command is returned.
WORD COXShortkeysOrganizer::FindRemovedCommand(CDocTemplate* pDocTemplate, BYTE fVirt, WORD key) const
{
    const OXACCELTABLE* table = m_pFrameWnd ? FindRemovedTable(pDocTemplate) : nullptr;
    if (!table) return 0;
    for (const ACCEL& a : table->m_accelerators)
        if (SameKey(a, fVirt, key)) return a.cmd;
    return 0;
}

// Appends to result without emptying it. TRUE with nothing added means that the table has no key
// for the command.
BOOL COXShortkeysOrganizer::GetCommandAccelerators(CAccelArray& result, CDocTemplate* pDocTemplate, WORD cmd) const
{
    const OXACCELTABLE* table = m_pFrameWnd ? FindTable(pDocTemplate) : nullptr;
    if (!table) return FALSE;
    // Taken by value because CAccelArray::Add wants a non-const ACCEL&, which a const entry cannot
    // give.
    for (ACCEL a : table->m_accelerators)
        if (a.cmd == cmd) result.Add(a);
    return TRUE;
}

BOOL COXShortkeysOrganizer::GetRemovedCommandAccelerators(CAccelArray& result, CDocTemplate* pDocTemplate,
                                                          WORD cmd) const
{
    const OXACCELTABLE* table = m_pFrameWnd ? FindRemovedTable(pDocTemplate) : nullptr;
    if (!table) return FALSE;
    for (ACCEL a : table->m_accelerators)
        if (a.cmd == cmd) result.Add(a);
    return TRUE;
}

// The matches carry no template, so a caller learns the commands bound to the key but not the
// tables they came from.
BOOL COXShortkeysOrganizer::FindKeyInAllTables(BYTE fVirt, WORD key, CAccelArray& result) const
{
    if (!m_pFrameWnd) return FALSE;
    for (const OXACCELTABLE& t : m_tables)
        for (ACCEL a : t.m_accelerators)
            if (SameKey(a, fVirt, key)) result.Add(a);
    return TRUE;
}

BOOL COXShortkeysOrganizer::FindKeyInRemovedTables(BYTE fVirt, WORD key, CAccelArray& result) const
{
    if (!m_pFrameWnd) return FALSE;
    for (const OXACCELTABLE& t : m_removedTables)
        for (ACCEL a : t.m_accelerators)
            if (SameKey(a, fVirt, key)) result.Add(a);
    return TRUE;
}

// The image is a table count followed by the tables in m_tables order. Templates are not named in
// it, so a load matches tables by position and needs the same set in the same order as when
// saving.
void COXShortkeysOrganizer::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int>(m_tables.size());
        for (OXACCELTABLE& t : m_tables) SerializeTable(ar, &t);
        return;
    }
    int count = 0;
    ar >> count;
    // A different number of tables is not an error: the current ones stay and no exception is
    // raised, so LoadState still succeeds.
    if (count <= 0 || count != static_cast<int>(m_tables.size())) return;
    // Every table is read before any is replaced: an image that ends early
    // leaves all of them as they were.
    std::vector<OXACCELTABLE> read(m_tables.size());
    for (size_t i = 0; i < read.size(); ++i) {
        read[i].m_docTemplate = m_tables[i].m_docTemplate;
        SerializeTable(ar, &read[i]);
    }
    m_tables.swap(read);
}

// An image holds a four-byte count and five bytes per entry (flags 1, key 2, command 2), so three
// entries take 4 + 15 = 19 bytes.
void COXShortkeysOrganizer::SerializeTable(CArchive& ar, OXACCELTABLE* pTable)
{
    if (!pTable) return;
    if (ar.IsStoring()) {
        ar << static_cast<int>(pTable->m_accelerators.size());
        for (const ACCEL& a : pTable->m_accelerators) ar << a.fVirt << a.key << a.cmd;
        return;
    }
    int count = 0;
    ar >> count;
    if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
    // Entries are taken one by one: a count past the data ends in the
    // archive's end-of-file exception, not in a huge allocation.
    std::vector<ACCEL> entries;
    for (int i = 0; i < count; ++i) {
        ACCEL a{};
        ar >> a.fVirt >> a.key >> a.cmd;
        entries.push_back(a);
    }
    pTable->m_accelerators.swap(entries);
}

// Works only for an application that keeps its settings in the registry. Archive and file
// exceptions are turned into FALSE, and the application key is closed on both paths.
BOOL COXShortkeysOrganizer::SaveState(LPCTSTR lpszSubKey)
{
    CWinApp* app = AfxGetApp();
    if (!m_pFrameWnd || !app || !app->m_pszRegistryKey || !app->m_pszProfileName) return FALSE;
    HKEY appKey = app->GetAppRegistryKey();
    if (!appKey) return FALSE;
    BOOL result = TRUE;
    try {
        COXRegistryValFile file(appKey, lpszSubKey);
        {
            // The inner block ends the archive before the file is closed, since closing the
            // archive writes out its buffer.
            CArchive ar(&file, CArchive::store, 4096);
            Serialize(ar);
            ar.Close();
        }
        file.Close();
    } catch (CException* e) {
        e->Delete();
        result = FALSE;
    }
    ::RegCloseKey(appKey);
    return result;
}

// A damaged image leaves the tables unchanged and is not applied. An empty value counts as
// success: nothing is read and the current tables are applied.
BOOL COXShortkeysOrganizer::LoadState(LPCTSTR lpszSubKey)
{
    CWinApp* app = AfxGetApp();
    if (!m_pFrameWnd || !app || !app->m_pszRegistryKey || !app->m_pszProfileName) return FALSE;
    HKEY appKey = app->GetAppRegistryKey();
    if (!appKey) return FALSE;
    BOOL result = TRUE;
    try {
        COXRegistryValFile file(appKey, lpszSubKey);
        if (file.GetLength() > 0) {
            CArchive ar(&file, CArchive::load, 4096);
            Serialize(ar);
            ar.Close();
        }
        file.Close();
    } catch (CException* e) {
        e->Delete();
        result = FALSE;
    }
    ::RegCloseKey(appKey);
    if (result) ApplyTables();
    return result;
}

CString COXShortkeysOrganizer::GetAccelKeyText(const ACCEL& accel) const
{
    CString text;
    if (accel.fVirt & FSHIFT) text += u"Shift+";
    if (accel.fVirt & FCONTROL) text += u"Ctrl+";
    if (accel.fVirt & FALT) text += u"Alt+";
    if (accel.fVirt & FVIRTKEY) {
        // Named by hand because on a US layout this key and keypad divide share a scan code, and
        // the system would call both "/".
        if (accel.key == 0xBF) {
            text += u"Slash";
        } else {
            // GetKeyNameText expects the scan code in bits 16 to 23 and the extended-key flag in
            // bit 24. Home (0x24) has scan code 0x47, giving 0x1470000 and "Home"; without the
            // flag the keypad 7 would be named.
            LONG lParam = static_cast<LONG>(::MapVirtualKey(accel.key, 0) << 16);
            if (accel.key < 0x30) lParam |= 1L << 24;
            // Room for nine characters and the terminator, just enough for "Page Down".
            TCHAR name[10] = {};
            ::GetKeyNameText(lParam, name, 10);
            text += name;
        }
    } else {
        text += CString(static_cast<TCHAR>(accel.key), 1);
    }
    return text;
}

// Takes modifiers off the front, then names the remaining key. accel is written only on success,
// and the result is a virtual-key entry.
BOOL COXShortkeysOrganizer::ParseAccelKeyText(LPCTSTR lpszText, ACCEL& accel) const
{
    CString text(lpszText ? lpszText : u"");
    text.Trim();
    if (text.IsEmpty()) return FALSE;
    BYTE flags = FVIRTKEY;
    for (;;) {
        const int plus = text.Find(u'+');
        // A plus that is the last character belongs to the key: "Ctrl+Num +" loses "Ctrl" and
        // stops at "Num +", and "Ctrl++" stops at "+".
        if (plus < 0 || text.GetLength() == 1 || plus == text.GetLength() - 1) break;
        const CString word = text.Left(plus);
        text = text.Mid(plus + 1);
        if (EqualsNoCase(word, u"Shift"))
            flags |= FSHIFT;
        else if (EqualsNoCase(word, u"Ctrl"))
            flags |= FCONTROL;
        else if (EqualsNoCase(word, u"Alt"))
            flags |= FALT;
    }
    WORD key = 0;
    if (text.GetLength() == 1) {
        // VkKeyScan puts the shift state in the high byte, which is masked off; modifiers come
        // from the words alone. "/" means keypad divide, as "Slash" names the other key.
        key = text[0] == u'/' ? WORD(0x6F) : WORD(::VkKeyScan(text[0]) & 0xFF);
    } else {
        struct Name {
            const char16_t* name;
            WORD vk;
        };
        static const Name names[] = {
            {u"Slash", 0xBF}, {u"Enter", 0x0D},     {u"End", 0x23},       {u"Insert", 0x2D}, {u"Del", 0x2E},
            {u"Home", 0x24},  {u"Page Up", 0x21},   {u"Page Down", 0x22}, {u"Esc", 0x1B},    {u"Up", 0x26},
            {u"Down", 0x28},  {u"Right", 0x27},     {u"Left", 0x25},
        };
        bool found = false;
        for (const Name& n : names)
            if (EqualsNoCase(text, n.name)) {
                key = n.vk;
                found = true;
                break;
            }
        for (int i = 1; !found && i <= 12; ++i)
            if (CString name; name.Format(u"F%d", i), EqualsNoCase(text, name)) {
                // F1 is 0x70, so F5 gives 0x70 + 5 - 1 = 0x74.
                key = static_cast<WORD>(0x70 + i - 1);
                found = true;
            }
        for (int i = 0; !found && i <= 9; ++i) {
            CString name(u"Num ");
            name += static_cast<TCHAR>(u'0' + i);
            if (EqualsNoCase(text, name)) {
                key = static_cast<WORD>(0x60 + i);
                found = true;
            }
        }
        static const Name keypad[] = {{u"Num /", 0x6F}, {u"Num *", 0x6A}, {u"Num -", 0x6D}, {u"Num +", 0x6B}};
        for (const Name& n : keypad)
            if (!found && EqualsNoCase(text, n.name)) {
                key = n.vk;
                found = true;
            }
        if (!found) return FALSE;
    }
    accel.fVirt = flags;
    accel.key = key;
    accel.cmd = 0;
    return TRUE;
}
