#include "mainframe/output/COutputDoc.h"

#include "app/shared/PathRoutines.h"
#include "app/shared/SharedUtilities.h"
#include "mainframe/output/COutputEditPanel.h"
#include "platform/base/utf.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

IMPLEMENT_DYNCREATE(COutputDoc, CSourceDoc)
IMPLEMENT_DYNCREATE(COutputTabDoc, COutputDoc)

BEGIN_MESSAGE_MAP(COutputDoc, CSourceDoc)
    ON_COMMAND(COutputDoc::kCmdAutoSave, OnAutoSave)
    ON_UPDATE_COMMAND_UI(COutputDoc::kCmdAutoSave, OnUpdateAutoSave)
END_MESSAGE_MAP()

namespace {

std::filesystem::path FsPath(const CString& path)
{
    return std::filesystem::path(vesk::Utf16ToUtf8(std::u16string_view(path.GetString(), path.GetLength())));
}

bool FileExists(const CString& path)
{
    std::error_code ec;
    return !path.IsEmpty() && std::filesystem::is_regular_file(FsPath(path), ec);
}

// The name after the last folder separator.
CString FileNameOf(const CString& path)
{
    const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

} // namespace

void COutputDoc::SetModifiedFlag(BOOL modified) { m_bModified = modified; }

void COutputDoc::OnAutoSave()
{
    const CString path = GetPathName();
    if (path.IsEmpty() || m_bNote) return;
    std::error_code ec;
    if (FileExists(path)) {
        std::filesystem::remove(FsPath(path), ec);
        return;
    }
    const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    if (slash > 0) CreateDirectoryPath(path.Left(slash));
    if (std::FILE* f = std::fopen(FsPath(path).c_str(), "wb")) std::fclose(f);
}

void COutputDoc::OnUpdateAutoSave(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_bNote);
    pCmdUI->SetCheck(FileExists(GetPathName()) ? 1 : 0);
}

// --- Tab documents ---------------------------------------------------------------------------

void COutputTabDoc::SetPathName(LPCTSTR lpszPathName, BOOL) { m_strPathName = lpszPathName ? lpszPathName : u""; }

bool COutputTabDoc::LoadTabFile()
{
    const CString path = GetPathName();
    if (!FileExists(path)) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(FsPath(path), ec);
    if (ec || size > static_cast<std::uintmax_t>(kMaxTabFileBytes)) {
        m_bFileRefused = true;
        AppendToLogFile(CString(u"The output tab file is too big to be read and is left as it is: ") + path +
                        u"\r\n");
        return false;
    }
    if (!OpenFile(path, false)) return false;
    SetModifiedFlag(FALSE);
    return true;
}

bool COutputTabDoc::WriteTabFile()
{
    const CString path = GetPathName();
    if (path.IsEmpty() || m_bFileRefused) return false;
    const CString temp = path + u".tmp";
    std::error_code ec;
    bool written = SaveAuxFiles(temp) != FALSE;
    if (written) {
        std::filesystem::rename(FsPath(temp), FsPath(path), ec);
        written = !ec;
    }
    if (!written) {
        std::filesystem::remove(FsPath(temp), ec);
        AppendToLogFile(CString(u"The output tab file could not be written; it keeps its former text: ") + path +
                        u"\r\n");
    }
    return written;
}

BOOL COutputTabDoc::SaveModified()
{
    if (m_bNote) WriteTabFile();
    return TRUE;
}

void COutputTabDoc::OnCloseDocument()
{
    SetModifiedFlag(FALSE);
    const BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    const CString path = GetPathName();
    // Every pass removes the first view: written and destroyed, closed with
    // its frame, or (without a window) taken off the document.
    while (POSITION pos = GetFirstViewPosition()) {
        CView* view = GetNextView(pos);
        if (!view) break;
        if (!view->m_hWnd || !::IsWindow(view->m_hWnd)) {
            RemoveView(view);
            continue;
        }
        if (view->IsKindOf(RUNTIME_CLASS(COutputEditPanel))) {
            if (m_bNote || FileExists(path)) WriteTabFile();
            view->DestroyWindow();
            if (GetFirstViewPosition() && GetNextView(pos = GetFirstViewPosition()) == view) RemoveView(view);
            continue;
        }
        // A separate window made with New Window: it comes back next time.
        const CString key = FileNameOf(path);
        if (!key.IsEmpty() && key != path) AfxGetApp()->WriteProfileString(u"Output", key, path);
        CFrameWnd* frame = view->GetParentFrame();
        if (frame) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        }
        if (GetFirstViewPosition() && GetNextView(pos = GetFirstViewPosition()) == view) RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete) delete this;
}
