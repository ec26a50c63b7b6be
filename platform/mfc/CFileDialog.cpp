/*
 * Runs the system's open and save dialogs through one OPENFILENAME structure that the constructor
 * fills and the program may adjust before DoModal. While the dialog is up, the getters for path,
 * name and folder ask its window by message; afterwards they read the buffers it filled.
 * Notifications arrive in OnNotify, which passes them to the virtual handlers. After a multiple
 * selection, GetStartPosition and GetNextPathName walk the names in the file buffer.
 */
#include "platform/mfc/CFileDialog.h"

#include "platform/mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

namespace {
bool IsSep(TCHAR c) { return c == u'/' || c == u'\\'; }
} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : CCommonDialog(pParentWnd), m_ofn{}, m_bOpenFileDialog(bOpenFileDialog), m_szFileTitle{}, m_szFileName{}
{
    m_ofn.lStructSize = sizeof m_ofn;
    // The structure points into this object's own buffers and strings, so it is good only while
    // the object lives and stays in place.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = MAX_PATH;
    m_ofn.Flags = dwFlags | OFN_ENABLEHOOK | OFN_EXPLORER;
    m_ofn.lpfnHook = &CCommonDialog::HookProc;
    m_ofn.hInstance = AfxGetResourceHandle();
    if (lpszDefExt) {
        // The member copy keeps the text alive for m_ofn, which stores only a pointer; the filter
        // is held the same way.
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFileName) {
        // Cut to the buffer rather than overrun it.
        int i = 0;
        for (; lpszFileName[i] && i < MAX_PATH - 1; ++i) m_szFileName[i] = lpszFileName[i];
        m_szFileName[i] = 0;
    }
    if (lpszFilter) {
        m_strFilter = lpszFilter;
        // The system wants NUL-separated pairs: "Text|*.txt" becomes "Text", NUL, "*.txt", NUL,
        // NUL.
        m_filter.assign(static_cast<LPCTSTR>(m_strFilter));
        for (auto& c : m_filter)
            if (c == u'|') c = u'\0';
        // Doubly ended, whether or not the program closed it with '|'.
        m_filter.push_back(u'\0');
        m_filter.push_back(u'\0');
        // Taken only after the last push_back, since growing the string may move its characters.
        m_ofn.lpstrFilter = m_filter.c_str();
    }
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = OwnerForModal();
    // Set again because the program may have overwritten Flags since construction; the
    // notifications depend on both bits.
    m_ofn.Flags |= OFN_ENABLEHOOK | OFN_EXPLORER;
    // A hook the program put in its place must chain to the framework's.
    if (!m_ofn.lpfnHook) m_ofn.lpfnHook = &CCommonDialog::HookProc;
    const ModalState modal;
    BeginHook();
    const BOOL ok = m_bOpenFileDialog ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
    EndHook();
    return ResultOf(ok);
}

CString CFileDialog::AskDialog(UINT msg) const
{
    // With an Explorer-style hook, m_hWnd is a child window and the real dialog is its parent, so
    // the CDM messages go there.
    HWND dialog = ::GetParent(m_hWnd);
    if (!dialog) return CString();
    // Asked with no buffer, the dialog answers with the length it needs, NUL included; "a.txt"
    // needs 6. The second message fetches the text, and a result of 0 or less at either step gives
    // an empty string.
    const LRESULT n = ::SendMessage(dialog, msg, 0, 0);
    if (n <= 0) return CString();
    std::u16string buf(static_cast<size_t>(n), u'\0');
    const LRESULT got = ::SendMessage(dialog, msg, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(buf.data()));
    if (got <= 0) return CString();
    return CString(buf.c_str());
}

CString CFileDialog::GetPathName() const
{
    if (m_hWnd) return AskDialog(CDM_GETFILEPATH);
    return m_ofn.lpstrFile ? CString(m_ofn.lpstrFile) : CString();
}

CString CFileDialog::GetFileName() const
{
    if (m_hWnd) return AskDialog(CDM_GETSPEC);
    if (m_ofn.lpstrFileTitle && m_ofn.lpstrFileTitle[0]) return CString(m_ofn.lpstrFileTitle);
    // No title buffer: the name part of the path.
    const CString path = GetPathName();
    // Walks back to just after the last separator: "/home/a.txt" stops at 6 and gives "a.txt".
    int i = path.GetLength();
    while (i > 0 && !IsSep(path[i - 1])) --i;
    return path.Mid(i);
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(u'.');
    // A name such as ".profile" gives an empty title here, whereas vesk::PathLeafTitle keeps it
    // whole.
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    if (m_hWnd) return AskDialog(CDM_GETFOLDERPATH);
    if (!m_ofn.lpstrFile) return CString();
    // After a multiple selection the buffer starts with the folder itself.
    const CString first(m_ofn.lpstrFile);
    // nFileOffset is where the first file name starts, and a NUL just before it marks a multiple
    // selection. For "/docs", NUL, "a.txt" it is 6 and place 5 holds the NUL. The length test
    // keeps the index within the text already read.
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > 0 && m_ofn.nFileOffset <= first.GetLength() + 1 &&
        m_ofn.lpstrFile[m_ofn.nFileOffset - 1] == u'\0')
        return first;
    int i = first.GetLength();
    while (i > 0 && !IsSep(first[i - 1])) --i;
    // "/home/a.txt" gives "/home", and "/a.txt" gives "/".
    if (i > 1) --i;  // keep the root's own separator
    return first.Left(i);
}

POSITION CFileDialog::GetStartPosition() const
{
    if (!m_ofn.lpstrFile || !m_ofn.lpstrFile[0]) return nullptr;
    // A position is a pointer into the file buffer, so it holds only until that buffer is changed
    // or filled again.
    return reinterpret_cast<POSITION>(m_ofn.lpstrFile);
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    LPCTSTR buf = m_ofn.lpstrFile;
    LPCTSTR end = buf + m_ofn.nMaxFile;
    auto* p = reinterpret_cast<LPCTSTR>(pos);
    if (!buf || !p || p < buf || p >= end) {
        pos = nullptr;
        return CString();
    }
    // Reads one name, never past the buffer.
    auto read = [&](LPCTSTR at, LPCTSTR& after) {
        LPCTSTR q = at;
        while (q < end && *q) ++q;
        after = q < end ? q + 1 : end;
        return CString(at, static_cast<int>(q - at));
    };
    // Only the start position points at the folder. With "/docs", "a.txt" and "b.txt" in the
    // buffer, the first call skips from 0 to 6, returns "/docs/a.txt" and leaves the position at
    // 12; the second returns "/docs/b.txt" and sets it to null.
    if (p == buf) {
        LPCTSTR after = nullptr;
        CString first = read(buf, after);
        // One name: the buffer holds its whole path.
        if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) || after >= end || *after == 0) {
            pos = nullptr;
            return first;
        }
        p = after;
    }
    LPCTSTR folderEnd = nullptr;
    const CString folder = read(buf, folderEnd);
    LPCTSTR after = nullptr;
    const CString name = read(p, after);
    // An empty string or the end of the buffer closes the list, and a null position ends the
    // caller's loop.
    pos = (after >= end || *after == 0) ? nullptr : reinterpret_cast<POSITION>(const_cast<LPTSTR>(after));
    if (name.IsEmpty()) return folder;
    if (IsSep(name[0])) return name;  // already a full path
    CString full = folder;
    // A folder that already ends in a separator, such as the root, gets no second one.
    if (!full.IsEmpty() && !IsSep(full[full.GetLength() - 1])) full += u"/";
    return full + name;
}

void CFileDialog::SetControlText(int nID, LPCTSTR lpsz)
{
    if (HWND dialog = ::GetParent(m_hWnd))
        ::SendMessage(dialog, CDM_SETCONTROLTEXT, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(lpsz));
}

void CFileDialog::HideControl(int nID)
{
    if (HWND dialog = ::GetParent(m_hWnd)) ::SendMessage(dialog, CDM_HIDECONTROL, static_cast<WPARAM>(nID), 0);
}

void CFileDialog::SetDefExt(LPCTSTR lpsz)
{
    // Changes the running dialog only; m_strDefExt and m_ofn keep the extension set before.
    if (HWND dialog = ::GetParent(m_hWnd)) ::SendMessage(dialog, CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(lpsz));
}

// FALSE accepts the chosen file; an override returns TRUE to refuse it and keep the dialog open.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }
void CFileDialog::OnInitDone() {}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* n = reinterpret_cast<OFNOTIFY*>(lParam);
    // TRUE tells the caller the notification was handled; codes not listed here go to the base
    // class.
    if (!n) return FALSE;
    switch (n->hdr.code) {
    case CDN_INITDONE: OnInitDone(); return TRUE;
    case CDN_SELCHANGE: OnFileNameChange(); return TRUE;
    case CDN_FOLDERCHANGE: OnFolderChange(); return TRUE;
    case CDN_TYPECHANGE: OnTypeChange(); return TRUE;
    case CDN_FILEOK: {
        // The dialog reads the answer from the hook's result slot.
        const LRESULT refuse = OnFileNameOK() ? 1 : 0;
        ::SetWindowLongPtr(m_hWnd, DWLP_MSGRESULT, refuse);
        if (pResult) *pResult = refuse;
        return TRUE;
    }
    default: return CCommonDialog::OnNotify(wParam, lParam, pResult);
    }
}
