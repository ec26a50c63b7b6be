// The menu bar's stored menus: which menu is shown, the per-document-type
// sections of the profile, and the binary form a menu is kept in.
//
// A stored menu is an archive image: the item count (32 bits), then per item
// its type bits, a has-popup flag (1 or 0), its command id (-1 for a popup),
// its text as an archive string, and for a popup the popup's own record.
#include "framework/menus/COXMenuBar.h"

#include "app/shell/CEditorsModule.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr UINT kFirstMDIChild = 0xFF00;
// Deeper stored nesting is taken for damage.
constexpr int kMaxDepth = 32;
constexpr LPCTSTR kItemsEntry = u"MenuItems";
constexpr LPCTSTR kSizeEntry = u"MenuDataSize";

// The class name of a document, or empty.
CString DocumentClassName(const CDocument* pDoc)
{
    if (!pDoc) return CString();
    const CRuntimeClass* rc = pDoc->GetRuntimeClass();
    return rc && rc->m_lpszClassName ? CString(rc->m_lpszClassName) : CString();
}

// The active document of the application's main window (of its active MDI
// child for an MDI frame).
CDocument* ActiveDocument()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !::IsWindow(main->m_hWnd) || !main->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return nullptr;
    if (main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) {
        CMDIChildWnd* child = static_cast<CMDIFrameWnd*>(main)->MDIGetActive();
        return child ? child->GetActiveDocument() : nullptr;
    }
    return static_cast<CFrameWnd*>(main)->GetActiveDocument();
}

CString TemplateDocumentName(CDocTemplate* pTemplate)
{
    if (!pTemplate) return CString();
    POSITION pos = pTemplate->GetFirstDocPosition();
    return pos ? DocumentClassName(pTemplate->GetNextDoc(pos)) : CString();
}

// An INI value of stored bytes holds two letters from 'A' to 'P' a byte;
// anything else is damage, even where the letters would still decode.
bool IsLetterPairText(CWinApp* app, LPCTSTR section, LPCTSTR entry)
{
    if (app->m_pszRegistryKey) return true;
    const CString text = app->GetProfileString(section, entry, nullptr);
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < u'A' || text[i] > u'P') return false;
    return true;
}

// Takes every item out of a menu without destroying the popups they hold.
void RemoveAllItems(HMENU hMenu)
{
    while (::GetMenuItemCount(hMenu) > 0) ::RemoveMenu(hMenu, 0, MF_BYPOSITION);
}

} // namespace

CString COXMenuBar::MenuSectionName(LPCTSTR lpszName)
{
    const CString name = lpszName ? lpszName : u"";
    return name.IsEmpty() ? CString(u"Menu_Default~!@#$#$%^") : CString(u"Menu_") + name;
}

BOOL COXMenuBar::SetMenu(HMENU hMenu)
{
    if (hMenu == m_hMenu) return TRUE;
    int order = 0;
    if (m_hMenu && m_mapChangedMenus.Lookup(m_hMenu, order)) {
        CDocTemplate* pTemplate = nullptr;
        m_mapMenuTemplates.Lookup(m_hMenu, pTemplate);
        SaveMenuState(m_hMenu, TemplateDocumentName(pTemplate));
        m_mapChangedMenus.RemoveKey(m_hMenu);
    }
    m_hMenu = hMenu;
    CDocTemplate* known = nullptr;
    if (hMenu && !m_mapMenuTemplates.Lookup(hMenu, known)) {
        CDocument* pDoc = ActiveDocument();
        CDocTemplate* pTemplate = pDoc ? pDoc->GetDocTemplate() : nullptr;
        // One load per kind of document: a menu shown again for a template
        // already seen is not read again.
        bool seen = false;
        POSITION pos = m_mapMenuTemplates.GetStartPosition();
        while (pos && !seen) {
            HMENU menu = nullptr;
            CDocTemplate* value = nullptr;
            m_mapMenuTemplates.GetNextAssoc(pos, menu, value);
            seen = value == pTemplate;
        }
        if (!seen) {
            m_mapMenuTemplates.SetAt(hMenu, pTemplate);
            LoadMenuState(hMenu, DocumentClassName(pDoc));
        }
    }
    return RebuildButtons();
}

BOOL COXMenuBar::SaveMenuState(HMENU hMenu, LPCTSTR lpszName)
{
    if (!IsCustomizable(TRUE) || !::IsMenu(hMenu)) return FALSE;
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    const CString section = MenuSectionName(lpszName);
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store, 4096);
        WriteMenu(hMenu, ar);
        ar.Close();
    }
    const UINT length = static_cast<UINT>(file.GetLength());
    BYTE* bytes = file.Detach();
    const BOOL written = app->WriteProfileBinary(section, kItemsEntry, bytes, length) &&
                         app->WriteProfileInt(section, kSizeEntry, static_cast<int>(length));
    free(bytes);
    if (m_pFrameWnd && ::IsWindow(m_pFrameWnd->m_hWnd))
        m_pFrameWnd->SendMessage(UM_MENUBAR_STATE_SAVED, reinterpret_cast<WPARAM>(hMenu),
                                 reinterpret_cast<LPARAM>(section.GetString()));
    return written;
}

BOOL COXMenuBar::LoadMenuState(HMENU hMenu, LPCTSTR lpszName)
{
    if (!IsCustomizable(TRUE)) return FALSE;
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    const CString section = MenuSectionName(lpszName);
    BOOL result = TRUE;
    const int size = static_cast<int>(app->GetProfileInt(section, kSizeEntry, -1));
    if (size != -1) {
        LPBYTE data = nullptr;
        UINT bytes = 0;
        result = FALSE;
        // The size written beside the items must agree with them.
        if (ReadProfileBinary(section, kItemsEntry, &data, &bytes) && size >= 0 && static_cast<UINT>(size) == bytes &&
            IsLetterPairText(app, section, kItemsEntry)) {
            CMemFile file(data, bytes);
            CArchive ar(&file, CArchive::load, 4096);
            result = ReadMenu(hMenu, ar);
            ar.Abort();
        }
        delete[] data;
    }
    if (m_pFrameWnd && ::IsWindow(m_pFrameWnd->m_hWnd))
        m_pFrameWnd->SendMessage(UM_MENUBAR_STATE_LOADED, reinterpret_cast<WPARAM>(hMenu),
                                 reinterpret_cast<LPARAM>(section.GetString()));
    return result;
}

void COXMenuBar::WriteMenu(HMENU hMenu, CArchive& ar)
{
    const int count = ::GetMenuItemCount(hMenu);
    ar << (count < 0 ? 0 : count);
    for (int i = 0; i < count; ++i) {
        WCHAR text[256] = {};
        MENUITEMINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
        info.dwTypeData = text;
        info.cch = 256;
        ::GetMenuItemInfo(hMenu, static_cast<UINT>(i), TRUE, &info);
        // The text by itself, so that an owner-drawn item keeps its words too.
        WCHAR label[256] = {};
        if (!(info.fType & MFT_SEPARATOR))
            ::GetMenuString(hMenu, static_cast<UINT>(i), label, 256, MF_BYPOSITION);
        label[255] = 0;
        const BOOL popup = info.hSubMenu != nullptr;
        ar << static_cast<unsigned>(info.fType);
        ar << static_cast<int>(popup ? 1 : 0);
        ar << (popup ? -1 : static_cast<int>(info.wID));
        ar << CString(label);
        if (popup) WriteMenu(info.hSubMenu, ar);
    }
}

BOOL COXMenuBar::ReadMenuItems(HMENU hMenu, CArchive& ar, int nDepth, CArray<HMENU, HMENU>& created,
                               HMENU& hWindowMenu)
{
    if (nDepth > kMaxDepth) return FALSE;
    int count = 0;
    ar >> count;
    if (count < 0) return FALSE;
    CWnd* main = AfxGetMainWnd();
    const bool mdi = main && main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd));
    for (int i = 0; i < count; ++i) {
        unsigned type = 0;
        int hasPopup = 0, id = 0;
        CString text;
        ar >> type >> hasPopup >> id >> text;
        if (hasPopup != 0 && hasPopup != 1) return FALSE;
        // What the stored bits cannot bring back safely (an owner-drawn
        // item's data, a bitmap handle) comes back as text.
        type &= ~(MFT_OWNERDRAW | MFT_BITMAP);
        HMENU popup = nullptr;
        if (hasPopup) {
            popup = ::CreatePopupMenu();
            if (!popup) return FALSE;
            created.Add(popup);
            if (!ReadMenuItems(popup, ar, nDepth + 1, created, hWindowMenu)) return FALSE;
        }
        const UINT uid = static_cast<UINT>(id);
        if (!popup && uid == kFirstMDIChild && mdi) {
            // The MDI client adds the window list and its own separator.
            const int last = ::GetMenuItemCount(hMenu) - 1;
            if (last >= 0 && (::GetMenuState(hMenu, static_cast<UINT>(last), MF_BYPOSITION) & MF_SEPARATOR))
                ::DeleteMenu(hMenu, static_cast<UINT>(last), MF_BYPOSITION);
            hWindowMenu = hMenu;
        } else if (!popup && uid == kFirstMDIChild) {
            hWindowMenu = hMenu;
        }
        if (!popup && uid >= kFirstMDIChild) continue;
        MENUITEMINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
        info.fType = type;
        info.wID = popup ? 0 : uid;
        info.hSubMenu = popup;
        std::unique_ptr<WCHAR[]> buffer(new WCHAR[static_cast<size_t>(text.GetLength()) + 1]);
        std::memcpy(buffer.get(), text.GetString(), sizeof(WCHAR) * static_cast<size_t>(text.GetLength()));
        buffer[static_cast<size_t>(text.GetLength())] = 0;
        info.dwTypeData = (type & MFT_SEPARATOR) ? nullptr : buffer.get();
        info.cch = static_cast<UINT>(text.GetLength());
        if (!::InsertMenuItem(hMenu, static_cast<UINT>(::GetMenuItemCount(hMenu)), TRUE, &info)) return FALSE;
    }
    return TRUE;
}

BOOL COXMenuBar::ReadMenu(HMENU hMenu, CArchive& ar)
{
    if (!::IsMenu(hMenu)) return FALSE;
    // Everything is read into a menu of its own first; the real menu changes
    // only when the whole record was sound.
    HMENU temp = ::CreateMenu();
    if (!temp) return FALSE;
    CArray<HMENU, HMENU> created;
    HMENU windowMenu = nullptr;
    BOOL ok = FALSE;
    try {
        ok = ReadMenuItems(temp, ar, 0, created, windowMenu);
    } catch (CException* e) {
        e->Delete();
        ok = FALSE;
    }
    if (!ok) {
        // The popups hang in the temporary menu or were left out of it.
        ::DestroyMenu(temp);
        for (INT_PTR i = created.GetSize() - 1; i >= 0; --i)
            if (::IsMenu(created[i])) ::DestroyMenu(created[i]);
        return FALSE;
    }
    ApplyReadMenu(hMenu, temp);
    ::DestroyMenu(temp);
    for (INT_PTR i = 0; i < created.GetSize(); ++i) m_arrCreatedPopups.Add(created[i]);
    m_hWindowMenu = windowMenu == temp ? hMenu : windowMenu;
    return TRUE;
}

void COXMenuBar::ApplyReadMenu(HMENU hTarget, HMENU hSource)
{
    while (::GetMenuItemCount(hTarget) > 0) ::DeleteMenu(hTarget, 0, MF_BYPOSITION);
    const int count = ::GetMenuItemCount(hSource);
    for (int i = 0; i < count; ++i) {
        WCHAR text[256] = {};
        MENUITEMINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
        info.dwTypeData = text;
        info.cch = 256;
        ::GetMenuItemInfo(hSource, static_cast<UINT>(i), TRUE, &info);
        if (info.fType & MFT_SEPARATOR) info.dwTypeData = nullptr;
        ::InsertMenuItem(hTarget, static_cast<UINT>(i), TRUE, &info);
    }
    RemoveAllItems(hSource);
}

BOOL COXMenuBar::SaveState(LPCTSTR, LPCTSTR, BOOL)
{
    POSITION pos = m_mapChangedMenus.GetStartPosition();
    while (pos) {
        HMENU menu = nullptr;
        int order = 0;
        m_mapChangedMenus.GetNextAssoc(pos, menu, order);
        CDocTemplate* pTemplate = nullptr;
        m_mapMenuTemplates.Lookup(menu, pTemplate);
        SaveMenuState(menu, TemplateDocumentName(pTemplate));
    }
    m_mapChangedMenus.RemoveAll();
    return TRUE;
}

BOOL COXMenuBar::LoadState(LPCTSTR, LPCTSTR, BOOL)
{
    // Menus are read one by one as they first show.
    return TRUE;
}

// The item list: per item a 32-bit command id, the text as wide characters
// with a terminating zero, and a 32-bit continuation code that starts
// 2 * length + 7 bytes after the start of the text. Id -1 makes a popup,
// filled from the items that follow when its code is not 0; id 0 a
// separator. Codes 0 and 2 end a list.
void COXMenuBar::BuildPopupMenu(const BYTE* pItemList, CMenu* pMenu, int nPosition)
{
    if (!pItemList || !pMenu || !pMenu->m_hMenu) return;
    const BYTE* p = pItemList;
    BuildPopupItems(p, pMenu->m_hMenu, nPosition, 0);
}

void COXMenuBar::BuildPopupItems(const BYTE*& p, HMENU hMenu, int& nPosition, int nDepth)
{
    if (nDepth > kMaxDepth) return;
    for (;;) {
        int id = 0;
        std::memcpy(&id, p, sizeof(id));
        const BYTE* text = p + sizeof(id);
        size_t length = 0;
        for (;; ++length) {
            char16_t c;
            std::memcpy(&c, text + 2 * length, sizeof(c));
            if (!c) break;
        }
        CString label;
        for (size_t i = 0; i < length; ++i) {
            char16_t c;
            std::memcpy(&c, text + 2 * i, sizeof(c));
            label += c;
        }
        int code = 0;
        std::memcpy(&code, text + 2 * length + 7, sizeof(code));
        p = text + 2 * length + 7 + sizeof(code);
        const UINT at = nPosition < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(nPosition);
        if (id == -1) {
            HMENU popup = ::CreatePopupMenu();
            m_arrCreatedPopups.Add(popup);
            ::InsertMenu(hMenu, at, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), label);
            if (code != 0) {
                int inner = 0;
                BuildPopupItems(p, popup, inner, nDepth + 1);
            }
        } else if (id == 0) {
            ::InsertMenu(hMenu, at, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        } else {
            ::InsertMenu(hMenu, at, MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(id), label);
        }
        if (nPosition >= 0) ++nPosition;
        if (code == 0 || code == 2) return;
    }
}
