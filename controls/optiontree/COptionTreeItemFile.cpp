/*
 * Holds file paths or a folder as an option tree value and changes them through a modal dialog
 * instead of an in-place window. ShowEditWindow runs the dialog and puts the result in m_paths;
 * Chosen then commits it and fits the row's height to the number of paths. DrawValueArea paints
 * GetShownText, whose form depends on the option bits. Messages are handled while the dialog is
 * open, so the item may be destroyed meanwhile; the shared m_alive flag tells ShowEditWindow about
 * that.
 */
#include "controls/optiontree/COptionTreeItemFile.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/win/winuser.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::u16string Text(const CString& s)
{
    return std::u16string(s.GetString(), static_cast<size_t>(s.GetLength()));
}

size_t NameStart(const std::u16string& path)
{
    // Either slash separates. In "/home/a/b.txt" the last one is at 7, so the name starts at 8:
    // the first 8 characters are the folder, the rest is "b.txt". Without a slash the whole path
    // is the name.
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? 0 : slash + 1;
}

bool Exists(const CString& path)
{
    std::error_code error;
    // With the error code passed in, a failed lookup counts as a missing file instead of throwing.
    return std::filesystem::exists(std::filesystem::path(Text(path)), error);
}

} // namespace

COptionTreeItemFile::COptionTreeItemFile()
{
    SetKind(kFile);
}

// ShowEditWindow may be waiting in a dialog with its own reference to this flag.
COptionTreeItemFile::~COptionTreeItemFile()
{
    *m_alive = false;
}

BOOL COptionTreeItemFile::CreateFileItem(const CString& path, const CString& defaultExt, const CString& filter,
                                         DWORD options, DWORD dialogFlags)
{
    if (!GetOwnerTree()) return FALSE;
    m_options = options;
    m_dialogFlags = dialogFlags;
    m_paths.push_back(path);
    m_defaultExt = defaultExt;
    m_filter = filter;
    // The height at this moment becomes the floor that Chosen returns to, so set a custom height
    // before this call.
    m_minimumHeight = GetHeight();
    return TRUE;
}

void COptionTreeItemFile::SetOption(DWORD options, BOOL set)
{
    if (set == 1) m_options |= options;
    else m_options &= ~options;
}

void COptionTreeItemFile::SetDialogFlag(DWORD flags, BOOL set)
{
    if (set == 1) m_dialogFlags |= flags;
    else m_dialogFlags &= ~flags;
}

CString COptionTreeItemFile::GetShownText() const
{
    std::u16string text;
    // The order is the priority: with both the name and extension bits set, the name is shown.
    const DWORD shown[] = {OTREE_FILE_FULLPATH, OTREE_FILE_NAME, OTREE_FILE_TITLE, OTREE_FILE_EXT,
                           OTREE_FILE_DIR,      OTREE_FILE_DRIVE};
    DWORD option = 0;
    for (DWORD candidate : shown) {
        if (m_options & candidate) {
            option = candidate;
            break;
        }
    }
    for (const CString& entry : m_paths) {
        const std::u16string path = Text(entry);
        const std::u16string name = path.substr(NameStart(path));
        const size_t dot = name.find_last_of(u'.');
        std::u16string line;
        switch (option) {
        case OTREE_FILE_FULLPATH: line = path; break;
        case OTREE_FILE_NAME:
            // Goes on to the next path, so a file that no longer exists gets no line.
            if (!Exists(entry)) continue;
            line = name;
            break;
        case OTREE_FILE_TITLE:
            if (!Exists(entry)) continue;
            // The last dot splits the name: "archive.tar.gz" has the title "archive.tar" and the
            // extension "gz". Without a dot the title is the whole name and the extension is
            // empty.
            line = dot == std::u16string::npos ? name : name.substr(0, dot);
            break;
        case OTREE_FILE_EXT:
            if (!Exists(entry)) continue;
            line = dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
            break;
        case OTREE_FILE_DIR: line = path.substr(0, NameStart(path)); break;
        case OTREE_FILE_DRIVE: line = std::u16string(); break; // paths here have no drive part
        default: continue;
        }
        if (!text.empty()) text += u"\r\n";
        text += line;
    }
    // Also reached when there are paths but each was skipped or gave an empty line.
    if (option == 0 || m_paths.empty() || text.empty()) return CString(u"No selection made.");
    return CString(text.c_str());
}

void COptionTreeItemFile::DrawValueArea(CDC* dc, const RECT* value)
{
    if (!GetOwnerTree()) return;
    CFont* oldFont = dc->SelectObject(COptionTree::GetNormalFont());
    const COLORREF oldText = dc->SetTextColor(ValueTextColor());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = dc->SetBkColor(GetBackgroundColor());
    CRect area(value->left + 1, value->top + 1, value->right, value->bottom);
    // Drawn without DT_SINGLELINE, so the line breaks put each path on its own line.
    dc->DrawText(GetShownText(), &area, DT_NOPREFIX);
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectObject(oldFont);
}

void COptionTreeItemFile::Chosen()
{
    FinishEdit();
    LOGFONT font{};
    if (CFont* normal = COptionTree::GetNormalFont()) normal->GetLogFont(&font);
    // lfHeight may be negative, hence the abs. With -13, three paths need 3 * (13 + 3) = 48; over
    // a minimum of 20 the row becomes 53 high with its label at the top. One path needs 16 and
    // keeps the 20.
    const int needed = static_cast<int>(m_paths.size()) * (std::abs(font.lfHeight) + 3);
    if (needed > m_minimumHeight) {
        SetHeight(needed + 5);
        SetLabelAtTop(TRUE);
    } else {
        SetHeight(m_minimumHeight);
        SetLabelAtTop(FALSE);
    }
}

void COptionTreeItemFile::ShowEditWindow()
{
    COptionTree* owner = GetOwnerTree();
    if (!owner) return;
    const CString initial = m_paths.empty() ? CString() : m_paths.front();
    // A copy of the pointer keeps the flag readable after the item is gone.
    const std::shared_ptr<bool> alive = m_alive;
    if (m_options & OTREE_FILE_FOLDER) {
        const int result = m_dialog.BrowseForFolder(owner, m_folderTitle, initial, m_dialogFlags);
        // Checked before members are touched again: the item or the tree's window may have been
        // destroyed while the dialog ran.
        if (!*alive || !owner->m_hWnd) return;
        if (result == IDOK) {
            m_paths = {m_dialog.GetFolderPath()};
            Chosen();
        }
    } else {
        m_dialog.Init((m_options & OTREE_FILE_OPENDIALOG) ? TRUE : FALSE, m_defaultExt, initial, m_dialogFlags,
                      m_filter, owner);
        const int result = m_dialog.DoModal();
        if (!*alive || !owner->m_hWnd) return;
        if (result == IDOK) {
            // Cleared only after OK, so cancelling keeps the old paths.
            m_paths.clear();
            for (void* at = m_dialog.GetStartPosition(); at;) m_paths.push_back(m_dialog.GetNextPathName(at));
            Chosen();
        }
    }
    // Runs after a cancel too, and after Chosen has set the new height.
    owner->UpdateView();
}
