/*
 * Runs the open, save and folder prompts and takes the chosen path apart. Init or SetResult puts
 * text into zero-filled buffers, DoModal lends these to an OptionFileDialog, and the Get methods
 * read them afterwards. m_ofn holds raw pointers into the strings, so Grow, which may move them,
 * also sets the pointers again. A multiple selection is walked with GetStartPosition and
 * GetNextPathName, while BrowseForFolder keeps its answer apart in m_folder.
 */
#include "controls/optiontree/COptionTreeFileDlg.h"

#include "app/documents/CXFileDialog.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <functional>

namespace {

constexpr size_t kStartChars = 1024;

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// The text of a zero-ended buffer.
std::u16string TextOf(const std::u16string& buffer)
{
    // c_str() ends the copy at the first zero, which leaves out the padding and, in a multiple
    // selection, the names after the folder.
    return std::u16string(buffer.c_str());
}

// Index of the name part: after the last separator.
size_t NameStart(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    // "/a/b.txt" gives 3, and a bare "b.txt" gives 0.
    return slash == std::u16string::npos ? 0 : slash + 1;
}

CString ToCString(const std::u16string& s)
{
    return CString(s.c_str());
}

} // namespace

COptionTreeFileDlg::COptionTreeFileDlg()
{
    m_file.assign(kStartChars, u'\0');
    m_title.assign(kStartChars, u'\0');
}

COptionTreeFileDlg::COptionTreeFileDlg(BOOL open, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                                       CWnd* parent)
    : COptionTreeFileDlg()
{
    Init(open, defaultExt, fileName, flags, filter, parent);
}

COptionTreeFileDlg::~COptionTreeFileDlg() = default;

// Makes each buffer at least as long as asked, never shorter, then points m_ofn at both. Grow(0,
// 0) only refreshes the pointers and lengths.
void COptionTreeFileDlg::Grow(size_t fileChars, size_t titleChars)
{
    if (m_file.size() < fileChars) m_file.resize(fileChars, u'\0');
    if (m_title.size() < titleChars) m_title.resize(titleChars, u'\0');
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
    m_ofn.lpstrFileTitle = m_title.data();
    m_ofn.nMaxFileTitle = static_cast<DWORD>(m_title.size());
}

void COptionTreeFileDlg::Init(BOOL open, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                              CWnd* parent)
{
    m_open = open;
    // m_ofn keeps only a pointer, so the text is copied into a member that lives as long. Null and
    // empty both mean no default extension.
    m_defaultExt = defaultExt ? defaultExt : u"";
    m_ofn.lpstrDefExt = m_defaultExt.empty() ? nullptr : m_defaultExt.c_str();
    if (fileName) {
        const std::u16string initial(fileName);
        std::fill(m_file.begin(), m_file.end(), u'\0');
        // The two extra characters leave a double zero after the name, by which GetNextPathName
        // sees that no further entry follows.
        Grow(initial.size() + 2, 0);
        std::copy(initial.begin(), initial.end(), m_file.begin());
    }
    Grow(0, 0);
    m_ofn.Flags = flags | OFN_EXPLORER;
    m_filterList.clear();
    m_ofn.lpstrFilter = nullptr;
    if (filter && *filter) {
        m_filterList = filter;
        // "Text|*.txt" becomes Text, zero, *.txt; the zero pushed below ends the pattern, and the
        // one c_str() adds ends the list.
        std::replace(m_filterList.begin(), m_filterList.end(), u'|', u'\0');
        // The list ends with an empty entry.
        m_filterList.push_back(u'\0');
        m_ofn.lpstrFilter = m_filterList.c_str();
    }
    m_ofn.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
}

namespace {
// The program's file dialog, whose OK first makes room for the whole choice
// in the option item's buffers.
class OptionFileDialog : public CXFileDialog {
public:
    OptionFileDialog(BOOL open, DWORD flags, HWND owner, std::function<void(HWND, OPENFILENAME&)> makeRoom)
        : CXFileDialog(open, flags, nullptr, owner ? CWnd::FromHandle(owner) : nullptr), m_makeRoom(std::move(makeRoom))
    {
    }

protected:
    BOOL OnFileNameOK() override
    {
        // m_hWnd is a child inside the Explorer-style dialog; the CDM_ messages must go to the
        // dialog itself, its parent.
        if (m_hWnd) m_makeRoom(::GetParent(m_hWnd), m_ofn);
        // FALSE accepts the choice and lets the dialog close.
        return FALSE;
    }

private:
    std::function<void(HWND, OPENFILENAME&)> m_makeRoom;
};
} // namespace

int COptionTreeFileDlg::DoModal()
{
    m_ofn.lStructSize = sizeof m_ofn;
    Grow(0, 0);
    OptionFileDialog dialog(m_open, m_ofn.Flags, m_ofn.hwndOwner, [this](HWND box, OPENFILENAME& ofn) {
        // Asked without a buffer, these messages return the length each text needs, its zero
        // included. Folder "/home/a" and file "b.txt" give 8, 6 and 14, so the file buffer needs
        // max(14, 14) + 2 = 16 characters. With several files the spec holds all the names, which
        // is why folder plus spec is counted too.
        const size_t folder = static_cast<size_t>(::SendMessage(box, CDM_GETFOLDERPATH, 0, 0));
        const size_t spec = static_cast<size_t>(::SendMessage(box, CDM_GETSPEC, 0, 0));
        const size_t path = static_cast<size_t>(::SendMessage(box, CDM_GETFILEPATH, 0, 0));
        Grow(std::max(folder + spec, path) + 2, std::max(spec, path) + 1);
        // Grow may have moved the strings, so the running dialog's own structure must follow, or
        // it would write to the old storage.
        ofn.lpstrFile = m_ofn.lpstrFile;
        ofn.nMaxFile = m_ofn.nMaxFile;
        ofn.lpstrFileTitle = m_ofn.lpstrFileTitle;
        ofn.nMaxFileTitle = m_ofn.nMaxFileTitle;
    });
    OPENFILENAME& ofn = dialog.m_ofn;
    ofn.lpstrFilter = m_ofn.lpstrFilter;
    ofn.nFilterIndex = m_ofn.nFilterIndex;
    ofn.lpstrFile = m_ofn.lpstrFile;
    ofn.nMaxFile = m_ofn.nMaxFile;
    ofn.lpstrFileTitle = m_ofn.lpstrFileTitle;
    ofn.nMaxFileTitle = m_ofn.nMaxFileTitle;
    ofn.lpstrInitialDir = m_ofn.lpstrInitialDir;
    ofn.lpstrTitle = m_ofn.lpstrTitle;
    ofn.lpstrDefExt = m_ofn.lpstrDefExt;
    const bool ok = dialog.DoModal() == IDOK;
    // Of the flags only the read-only bit comes back; GetNextPathName still needs the others as
    // Init stored them.
    m_ofn.Flags = (m_ofn.Flags & ~OFN_READONLY) | (ofn.Flags & OFN_READONLY);
    m_ofn.nFilterIndex = ofn.nFilterIndex;
    m_ofn.nFileOffset = ofn.nFileOffset;
    m_ofn.nFileExtension = ofn.nFileExtension;
    return ok ? IDOK : IDCANCEL;
}

namespace {
int CALLBACK SelectInitialFolder(HWND browser, UINT message, LPARAM, LPARAM data)
{
    // The selection can be set only once the box exists, hence the wait for BFFM_INITIALIZED. TRUE
    // says that data is a path and not an item list.
    if (message == BFFM_INITIALIZED && data) ::SendMessage(browser, BFFM_SETSELECTION, TRUE, data);
    return 0;
}
} // namespace

int COptionTreeFileDlg::BrowseForFolder(CWnd* owner, LPCTSTR title, LPCTSTR initialFolder, UINT flags)
{
    char16_t name[MAX_PATH] = {};
    BROWSEINFO info{};
    info.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
    info.pszDisplayName = name;
    info.lpszTitle = title;
    info.ulFlags = flags;
    if (initialFolder && *initialFolder) {
        info.lpfn = SelectInitialFolder;
        info.lParam = reinterpret_cast<LPARAM>(initialFolder);
    }
    LPITEMIDLIST chosen = ::SHBrowseForFolder(&info);
    if (!chosen) return IDCANCEL;
    char16_t path[MAX_PATH] = {};
    // A chosen item without a file system path fails here and counts as a cancel, leaving m_folder
    // as it was. The result is tested only after the item list is freed, so that both outcomes
    // free it.
    const BOOL ok = ::SHGetPathFromIDList(chosen, path);
    ::ILFree(chosen);
    if (!ok) return IDCANCEL;
    m_folder = path;
    return IDOK;
}

// Copies embedded zeros too, so a folder and its names can be passed as one buffer. The title
// comes from the first entry alone.
void COptionTreeFileDlg::SetResult(const std::u16string& fileBuffer)
{
    Grow(fileBuffer.size() + 2, 0);
    std::fill(m_file.begin(), m_file.end(), u'\0');
    std::copy(fileBuffer.begin(), fileBuffer.end(), m_file.begin());
    const std::u16string first = TextOf(m_file);
    std::fill(m_title.begin(), m_title.end(), u'\0');
    const std::u16string title = first.substr(NameStart(first));
    Grow(0, title.size() + 1);
    std::copy(title.begin(), title.end(), m_title.begin());
}

CString COptionTreeFileDlg::GetPathName() const
{
    return ToCString(TextOf(m_file));
}

CString COptionTreeFileDlg::GetFileName() const
{
    const std::u16string title = TextOf(m_title);
    if (!title.empty()) return ToCString(title);
    const std::u16string path = TextOf(m_file);
    return ToCString(path.substr(NameStart(path)));
}

CString COptionTreeFileDlg::GetFileTitle() const
{
    const std::u16string name(GetFileName().GetString());
    // Cuts at the last dot: "a.tar.gz" gives "a.tar" here and "gz" in GetFileExt.
    const size_t dot = name.find_last_of(u'.');
    return ToCString(dot == std::u16string::npos ? name : name.substr(0, dot));
}

CString COptionTreeFileDlg::GetFileExt() const
{
    const std::u16string name(GetFileName().GetString());
    const size_t dot = name.find_last_of(u'.');
    return ToCString(dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1));
}

CString COptionTreeFileDlg::GetFileDir() const
{
    const std::u16string path = TextOf(m_file);
    const size_t start = NameStart(path);
    // The separator stays on the end: "/a/b.txt" gives "/a/".
    return ToCString(start == 0 ? std::u16string() : path.substr(0, start));
}

CString COptionTreeFileDlg::GetFileDrive() const
{
    // Paths here have no drive letters.
    return CString();
}

CString COptionTreeFileDlg::GetFolderPath() const
{
    return ToCString(m_folder);
}

void* COptionTreeFileDlg::GetStartPosition() const
{
    // The position is a plain pointer into m_file, so refilling or growing the buffer makes it
    // stale.
    return m_file[0] ? const_cast<char16_t*>(m_file.data()) : nullptr;
}

// With "/d", "a" and "b" in the buffer, each ended by a zero, the first call skips the folder and
// returns "/d/a" with the position on "b"; the second returns "/d/b" and sets it to null.
CString COptionTreeFileDlg::GetNextPathName(void*& position) const
{
    const char16_t* at = static_cast<const char16_t*>(position);
    if (!at) return CString();
    const bool explorer = (m_ofn.Flags & OFN_EXPLORER) != 0;
    const char16_t separator = explorer ? u'\0' : u' ';
    const char16_t* begin = m_file.data();
    const char16_t* end = begin + m_file.size();

    // The first entry is the folder when more names follow it.
    const char16_t* first = begin;
    const char16_t* firstEnd = std::find(first, end, separator);
    // The bounds test comes before the reads. A single choice has an empty second entry and is
    // returned whole, even when multiple selection is allowed.
    const bool several = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && firstEnd + 1 < end && firstEnd[1] != u'\0' &&
                         *firstEnd == separator;
    if (!several) {
        position = nullptr;
        return ToCString(std::u16string(begin, std::find(begin, end, u'\0')));
    }
    std::u16string folder(first, firstEnd);
    if (at == begin) at = firstEnd + 1;
    const char16_t* nameEnd = std::find(at, end, separator);
    // In a space-separated list the last name ends at the zero, not at a space.
    if (!explorer) nameEnd = std::min(nameEnd, std::find(at, end, u'\0'));
    std::u16string name(at, nameEnd);
    const char16_t* next = nameEnd + 1;
    position = (nameEnd < end && *nameEnd == separator && next < end && *next != u'\0')
                   ? const_cast<char16_t*>(next)
                   : nullptr;
    // A root folder already ends in a separator, so "/" and "a" give "/a".
    if (!folder.empty() && !IsSeparator(folder.back())) folder += u'/';
    return ToCString(folder + name);
}
