/*
 * Takes a snapshot of the application's window layout, stores it as one binary image and puts it
 * back. ComputeProperties fills the members from the live windows and ApplyProperties does the
 * reverse; the include flags choose which parts take part. Serialize turns the members into an
 * image and back, and the file, binary and registry calls are wrappers around it that convert
 * exceptions to FALSE. Loading replaces the members only after the whole image was read, and
 * windows are touched only by the apply step. The object owns its bar state and both arrays with
 * their elements.
 */
#include "framework/customize/COXWorkspaceState.h"

#include "framework/customize/COXChildFrameState.h"
#include "framework/customize/COXSplitterColRowState.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CDockState.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CFileException.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/sysparams.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

IMPLEMENT_SERIAL(COXWorkspaceState, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// An object array that deletes its elements unless it is let go of.
struct OwnedArray {
    std::unique_ptr<CObArray> array = std::make_unique<CObArray>();
    // Covers the time between reading and taking over: if a later read throws, the elements read
    // so far are freed.
    ~OwnedArray()
    {
        if (array) COXSplitterColRowState::DeleteAll(*array);
    }
    // Leaves the pointer null, so the destructor does nothing and the caller owns both the array
    // and its elements.
    CObArray* Release() { return array.release(); }
};

void DeleteArray(CObArray* array)
{
    if (!array) return;
    COXSplitterColRowState::DeleteAll(*array);
    delete array;
}

CMDIFrameWnd* MainMdiFrame()
{
    return DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
}

// A main window that is not a frame itself leads to the top-level frame it belongs to; the answer
// may be null, which callers check.
CFrameWnd* MainTopLevelFrame()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !::IsWindow(main->m_hWnd)) return nullptr;
    if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, main)) return frame;
    return main->GetTopLevelFrame();
}

// The registry key Software\<key>\<profile>\WorkspaceState. A write makes
// each part that is missing (the registry here can start without
// "Software"); a read only opens them and makes nothing.
HKEY OpenStateKey(LPCTSTR lpszRegistryKey, LPCTSTR lpszProfileName, HKEY hRootKey, REGSAM access)
{
    // The access mask alone decides between creating and opening, so a caller that wants missing
    // keys made must include KEY_CREATE_SUB_KEY.
    const bool create = (access & KEY_CREATE_SUB_KEY) != 0;
    auto open = [&](HKEY parent, LPCTSTR name, HKEY* key) {
        return create ? ::RegCreateKeyEx(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key,
                                         nullptr)
                      : ::RegOpenKeyEx(parent, name, 0, access, key);
    };
    HKEY key = nullptr;
    if (open(hRootKey, u"Software", &key) != ERROR_SUCCESS) return nullptr;
    // Walks down one level at a time. The parent is closed whether or not the child opened, so a
    // single handle is left on success, for the caller to close, and none on failure.
    for (LPCTSTR part : {lpszRegistryKey, lpszProfileName, static_cast<LPCTSTR>(u"WorkspaceState")}) {
        HKEY sub = nullptr;
        const LSTATUS status = open(key, part, &sub);
        ::RegCloseKey(key);
        if (status != ERROR_SUCCESS) return nullptr;
        key = sub;
    }
    return key;
}

// The application saves its modified documents; with bClearModified every
// document counts as saved afterwards. A cancelled or failed save clears
// nothing and answers FALSE: the workspace is then not stored either, or a
// restored one would show documents whose changes were never kept.
BOOL SaveDocuments(BOOL bClearModified)
{
    CWinApp* app = AfxGetApp();
    if (!app) return TRUE;
    if (!app->SaveAllModified()) return FALSE;
    if (!bClearModified) return TRUE;
    // SaveAllModified also succeeds when the user chooses not to save a document, which then keeps
    // its modified flag; this loop clears it.
    for (POSITION pos = app->GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* docTemplate = app->GetNextDocTemplate(pos);
        for (POSITION doc = docTemplate ? docTemplate->GetFirstDocPosition() : nullptr; doc;)
            if (CDocument* document = docTemplate->GetNextDoc(doc)) document->SetModifiedFlag(FALSE);
    }
    return TRUE;
}

} // namespace

COXWorkspaceState::COXWorkspaceState() { Reset(); }

COXWorkspaceState::~COXWorkspaceState()
{
    delete m_pBarState;
    DeleteArray(m_pChildFrames);
    DeleteArray(m_pSplitterPanes);
}

// Serves both the constructor and reuse: the owned objects are created on the first call and
// merely emptied later, so the other methods can use the pointers without null checks. Version -1
// means that no image has been loaded.
void COXWorkspaceState::Reset()
{
    m_nScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    m_nScreenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    m_bIncludeMainWindow = TRUE;
    m_mainPlacement = WINDOWPLACEMENT{};
    m_bIncludeBars = TRUE;
    if (!m_pBarState) m_pBarState = new CDockState;
    m_pBarState->Clear();
    m_bIncludeChildFrames = TRUE;
    if (!m_pChildFrames) m_pChildFrames = new CObArray;
    COXSplitterColRowState::DeleteAll(*m_pChildFrames);
    m_bIncludeSplitterPanes = TRUE;
    if (!m_pSplitterPanes) m_pSplitterPanes = new CObArray;
    COXSplitterColRowState::DeleteAll(*m_pSplitterPanes);
    m_nVersion = -1;
}

// --- Taking and applying -------------------------------------------------------

BOOL COXWorkspaceState::ComputeProperties()
{
    CWnd* main = AfxGetMainWnd();
    CFrameWnd* frame = MainTopLevelFrame();
    m_mainPlacement = WINDOWPLACEMENT{};
    if (m_bIncludeMainWindow && main && ::IsWindow(main->m_hWnd)) {
        // GetWindowPlacement requires the length to be set beforehand.
        m_mainPlacement.length = sizeof(WINDOWPLACEMENT);
        main->GetWindowPlacement(&m_mainPlacement);
    }
    if (m_bIncludeBars && frame) frame->GetDockState(*m_pBarState);
    COXSplitterColRowState::DeleteAll(*m_pSplitterPanes);
    if (m_bIncludeSplitterPanes && frame) ComputeSplitterProperties(frame);
    COXSplitterColRowState::DeleteAll(*m_pChildFrames);
    if (m_bIncludeChildFrames) ComputeChildFrameProperties();
    return TRUE;
}

BOOL COXWorkspaceState::ApplyProperties()
{
    CWnd* main = AfxGetMainWnd();
    CFrameWnd* frame = MainTopLevelFrame();
    if (m_bIncludeMainWindow && main && ::IsWindow(main->m_hWnd)) {
        // Works on a copy, since the length and show command are adjusted for the call while the
        // stored placement must stay as it was taken.
        WINDOWPLACEMENT placement = m_mainPlacement;
        placement.length = sizeof(WINDOWPLACEMENT);
        // A window still hidden stays hidden: the application shows it later
        // in the stored state.
        if (!main->IsWindowVisible()) placement.showCmd = SW_HIDE;
        main->SetWindowPlacement(&placement);
        // The application's first ShowWindow normally uses m_nCmdShow, so the stored state is
        // passed on there. A minimized window comes back as normal, a maximized one as maximized.
        if (CWinApp* app = AfxGetApp())
            app->m_nCmdShow = m_mainPlacement.showCmd == SW_SHOWMINIMIZED ? SW_SHOWNORMAL
                                                                          : static_cast<int>(m_mainPlacement.showCmd);
    }
    if (m_bIncludeBars && frame) {
        // Docking a flat toolbar again would lose its flat look: the style
        // is taken away while the bars are placed and given back after.
        std::vector<CToolBar*> flat;
        for (auto& info : m_pBarState->m_arrBarInfo) {
            // Bars are looked up again by ID, because the records may come from an image and must
            // point to the bars of the present frame. An ID the frame lacks gives null, which the
            // downcast below accepts.
            info->m_pBar = frame->GetControlBar(info->m_nBarID);
            auto* toolbar = DYNAMIC_DOWNCAST(CToolBar, info->m_pBar);
            if (toolbar && ::IsWindow(toolbar->m_hWnd) && (toolbar->GetStyle() & TBSTYLE_FLAT)) {
                toolbar->ModifyStyle(TBSTYLE_FLAT, 0);
                flat.push_back(toolbar);
            }
        }
        frame->SetDockState(*m_pBarState);
        // Window handles are checked again in case placing the bars destroyed one.
        for (CToolBar* toolbar : flat)
            if (::IsWindow(toolbar->m_hWnd)) toolbar->ModifyStyle(0, TBSTYLE_FLAT);
    }
    if (m_bIncludeSplitterPanes && frame) ApplySplitterProperties(frame);
    if (m_bIncludeChildFrames) ApplyChildFrameProperties();
    return TRUE;
}

// Appends to m_pChildFrames, which ComputeProperties empties first. An application without an MDI
// main window has nothing to record, and that counts as success.
BOOL COXWorkspaceState::ComputeChildFrameProperties()
{
    CMDIFrameWnd* frame = MainMdiFrame();
    if (!frame || !::IsWindow(frame->m_hWndMDIClient)) return TRUE;
    BOOL result = TRUE;
    // GW_CHILD starts at the top of the Z order, so the first record is the topmost frame.
    for (HWND child = ::GetWindow(frame->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        auto* childFrame = DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(child));
        if (!childFrame || ::GetWindow(child, GW_OWNER)) break;
        auto* state = new COXChildFrameState;
        // Passed on before computing, so that the child follows the workspace's choice about
        // splitter panes.
        state->SetIncludeSplitterPanes(m_bIncludeSplitterPanes);
        if (state->ComputeProperties(childFrame)) {
            // The array takes ownership here; a state that failed to compute is deleted instead
            // and makes the result FALSE, while the walk goes on.
            m_pChildFrames->Add(state);
        } else {
            delete state;
            result = FALSE;
        }
    }
    return result;
}

BOOL COXWorkspaceState::ApplyChildFrameProperties()
{
    // The frame that was on top is opened last, so it is on top again.
    BOOL result = TRUE;
    // With records A (top), B and C the order is C, B, A. One failure does not stop the rest; it
    // just makes the result FALSE.
    for (INT_PTR i = m_pChildFrames->GetSize() - 1; i >= 0; --i)
        if (!static_cast<COXChildFrameState*>(m_pChildFrames->GetAt(i))->ApplyProperties()) result = FALSE;
    return result;
}

// Capture appends, so the pane array must be emptied before this is called, as ComputeProperties
// does.
BOOL COXWorkspaceState::ComputeSplitterProperties(CFrameWnd* pFrame)
{
    COXSplitterColRowState::Capture(pFrame, *m_pSplitterPanes);
    return TRUE;
}

BOOL COXWorkspaceState::ApplySplitterProperties(CFrameWnd* pFrame)
{
    COXSplitterColRowState::Apply(pFrame, *m_pSplitterPanes);
    return TRUE;
}

// --- The image -------------------------------------------------------------------

void COXWorkspaceState::StorePlacement(CArchive& ar, const WINDOWPLACEMENT& p)
{
    // Ten four-byte values, 40 bytes, in the order LoadPlacement reads them. The structure's
    // length is left out, and ApplyProperties sets it before use.
    ar << p.flags << p.showCmd;
    ar << static_cast<int>(p.ptMinPosition.x) << static_cast<int>(p.ptMinPosition.y);
    ar << static_cast<int>(p.ptMaxPosition.x) << static_cast<int>(p.ptMaxPosition.y);
    ar << static_cast<int>(p.rcNormalPosition.left) << static_cast<int>(p.rcNormalPosition.top)
       << static_cast<int>(p.rcNormalPosition.right) << static_cast<int>(p.rcNormalPosition.bottom);
}

// Fills p only after all ten values have arrived. The eight coordinates come as minimized position
// (v[0], v[1]), maximized position (v[2], v[3]) and normal rectangle (v[4] to v[7]).
void COXWorkspaceState::LoadPlacement(CArchive& ar, WINDOWPLACEMENT& p)
{
    int v[8] = {};
    UINT flags = 0, showCmd = 0;
    ar >> flags >> showCmd;
    for (int& value : v) ar >> value;
    p = WINDOWPLACEMENT{};
    p.flags = flags;
    p.showCmd = showCmd;
    p.ptMinPosition = POINT{v[0], v[1]};
    p.ptMaxPosition = POINT{v[2], v[3]};
    p.rcNormalPosition = RECT{v[4], v[5], v[6], v[7]};
}

void COXWorkspaceState::ReadObjectArray(CArchive& ar, CObArray& array, const CRuntimeClass* pElementClass)
{
    // Read by hand rather than through the array's own loading, which would
    // make an object of whatever registered class the data names.
    UINT schema = 0;
    // Passing a tag lets ReadClass return null where the data holds a null or a reference to an
    // earlier object; without it ReadClass would throw by itself.
    DWORD tag = 0;
    const CRuntimeClass* arrayClass = ar.ReadClass(RUNTIME_CLASS(CObArray), &schema, &tag);
    if (arrayClass != RUNTIME_CLASS(CObArray))
        AfxThrowArchiveException(arrayClass ? CArchiveException::badClass : CArchiveException::badIndex);
    // Numbered as the storing side numbered it, so later references agree.
    ar.MapObject(&array);
    const DWORD_PTR count = ar.ReadCount();
    // Each element takes at least its two-byte tag.
    const ULONGLONG left = ar.BytesLeft();
    // Refuses an impossible count before looping: with 10 bytes left, a count above 5 cannot be
    // true. The check is skipped when BytesLeft answers ~0.
    if (left != ~0ULL && count > left / 2) AfxThrowArchiveException(CArchiveException::badIndex);
    try {
        for (DWORD_PTR i = 0; i < count; ++i) {
            CObject* element = ar.ReadObject(pElementClass);
            // A null or a second reference to an element read before would
            // leave two owners, or none.
            if (!element || !ar.ReadObjectWasNew()) AfxThrowArchiveException(CArchiveException::badIndex);
            array.Add(element);
        }
    } catch (...) {
        // Elements already added are freed and the array is left empty before the exception goes
        // on to the caller.
        COXSplitterColRowState::DeleteAll(array);
        throw;
    }
}

// The image starts with a magic number and a version, then the properties. Loading refuses a wrong
// magic number before reading further, and refuses versions newer than kVersion while accepting
// older ones. m_nVersion is set last, so a failed load leaves it unchanged.
void COXWorkspaceState::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kMagic << kVersion;
        StoreProperties(ar);
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    // A schema of -1 means that Serialize was called directly, as the file and binary calls do,
    // not through ReadObject.
    if (schema != static_cast<UINT>(-1) && schema > 1) AfxThrowArchiveException(CArchiveException::badSchema);
    DWORD magic = 0;
    int version = 0;
    ar >> magic;
    if (magic != kMagic) AfxThrowArchiveException(CArchiveException::badSchema);
    ar >> version;
    if (version > kVersion) AfxThrowArchiveException(CArchiveException::badSchema);
    LoadProperties(ar);
    m_nVersion = version;
}

// The order is the image format and must match LoadProperties step by step. The splitter flag is
// written twice, before the child frames and before the panes, and both are read back. Objects are
// written through pointers so that the class tags the loading side checks are present.
void COXWorkspaceState::StoreProperties(CArchive& ar)
{
    ar << m_nScreenWidth << m_nScreenHeight;
    ar << m_bIncludeMainWindow;
    StorePlacement(ar, m_mainPlacement);
    ar << m_bIncludeBars;
    ar << static_cast<const CObject*>(m_pBarState);
    ar << m_bIncludeChildFrames;
    ar << m_bIncludeSplitterPanes;
    ar << static_cast<const CObject*>(m_pChildFrames);
    ar << m_bIncludeSplitterPanes;
    ar << static_cast<const CObject*>(m_pSplitterPanes);
}

void COXWorkspaceState::LoadProperties(CArchive& ar)
{
    // The whole image is read before anything is taken: a damaged one
    // leaves the state as it was.
    int cx = 0, cy = 0;
    BOOL includeMain = TRUE, includeBars = TRUE, includeChildren = TRUE, includeSplitter = TRUE;
    WINDOWPLACEMENT placement{};
    ar >> cx >> cy >> includeMain;
    LoadPlacement(ar, placement);
    ar >> includeBars;
    CObject* read = ar.ReadObject(RUNTIME_CLASS(CDockState));
    // Null would leave no bar state, and a reference to an object read earlier would give it two
    // owners.
    if (!read || !ar.ReadObjectWasNew()) AfxThrowArchiveException(CArchiveException::badIndex);
    std::unique_ptr<CDockState> bars(static_cast<CDockState*>(read));
    ar >> includeChildren >> includeSplitter;
    OwnedArray children;
    ReadObjectArray(ar, *children.array, RUNTIME_CLASS(COXChildFrameState));
    // The second copy of the flag overwrites the first and is the one taken over.
    ar >> includeSplitter;
    OwnedArray panes;
    ReadObjectArray(ar, *panes.array, RUNTIME_CLASS(COXSplitterColRowState));

    // Nothing is read from here on, so the old objects can be deleted and the new ones taken from
    // their guards.
    m_nScreenWidth = cx;
    m_nScreenHeight = cy;
    m_bIncludeMainWindow = includeMain;
    m_mainPlacement = placement;
    m_bIncludeBars = includeBars;
    delete m_pBarState;
    m_pBarState = bars.release();
    m_bIncludeChildFrames = includeChildren;
    DeleteArray(m_pChildFrames);
    m_pChildFrames = children.Release();
    m_bIncludeSplitterPanes = includeSplitter;
    DeleteArray(m_pSplitterPanes);
    m_pSplitterPanes = panes.Release();
}

// --- Files, binaries and the registry -----------------------------------------------

void COXWorkspaceState::SerializeFile(LPCTSTR lpszFileName, BOOL bStoring)
{
    CFile file;
    const UINT mode = bStoring ? CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive
                               : CFile::modeRead | CFile::shareDenyWrite;
    // Open reports failure through this object instead of throwing. It is on the heap because it
    // may be thrown by pointer, in which case the catching caller deletes it.
    auto* error = new CFileException;
    if (!file.Open(lpszFileName, mode, error)) throw error;
    error->Delete();
    CArchive ar(&file, bStoring ? CArchive::store : CArchive::load, 4096);
    Serialize(ar);
    // The archive is closed before the file because closing it writes out what is still buffered.
    ar.Close();
    file.Close();
}

// Documents are saved first, so a cancelled save returns before the snapshot is renewed or the
// file is opened. With bCompute FALSE the members are stored as they stand, for example after an
// earlier load.
BOOL COXWorkspaceState::StoreToFile(LPCTSTR lpszFileName, BOOL bSaveModified, BOOL bCompute, BOOL bClearModified)
{
    if (bSaveModified && !SaveDocuments(bClearModified)) return FALSE;
    if (bCompute) ComputeProperties();
    try {
        SerializeFile(lpszFileName, TRUE);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// A failed load returns before the apply step, so the windows stay as they are.
BOOL COXWorkspaceState::LoadFromFile(LPCTSTR lpszFileName, BOOL bApply)
{
    try {
        SerializeFile(lpszFileName, FALSE);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    if (bApply) ApplyProperties();
    return TRUE;
}

BOOL COXWorkspaceState::StoreToBinary(CByteArray& binary)
{
    try {
        CMemFile file(1024);
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        // Must come before GetLength, which would otherwise miss the bytes still in the archive's
        // buffer.
        ar.Close();
        const auto size = static_cast<INT_PTR>(file.GetLength());
        // Detach hands over the memory block, which CMemFile allocates with malloc, hence the free
        // below.
        BYTE* bytes = file.Detach();
        binary.SetSize(size);
        if (size > 0) std::memcpy(binary.GetData(), bytes, static_cast<size_t>(size));
        std::free(bytes);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL COXWorkspaceState::LoadFromBinary(const CByteArray& binary)
{
    try {
        // The file reads directly from the array's memory without copying it. The const_cast is
        // needed for the constructor's parameter type; loading writes nothing there.
        CMemFile file(const_cast<BYTE*>(binary.GetData()), static_cast<UINT>(binary.GetSize()));
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// binary is the input for a write and the output for a read. A failed read leaves it empty, while
// a failed write leaves the caller's bytes alone.
BOOL COXWorkspaceState::ReadWriteRegistryValue(BOOL bWrite, LPCTSTR lpszValueName, LPCTSTR lpszRegistryKey,
                                               LPCTSTR lpszProfileName, HKEY hRootKey, CByteArray& binary)
{
    const REGSAM access = bWrite ? KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY : KEY_READ;
    HKEY key = OpenStateKey(lpszRegistryKey, lpszProfileName, hRootKey, access);
    BOOL ok = FALSE;
    if (key && bWrite) {
        ok = ::RegSetValueEx(key, lpszValueName, 0, REG_BINARY, binary.GetData(),
                             static_cast<DWORD>(binary.GetSize())) == ERROR_SUCCESS;
    } else if (key) {
        DWORD type = 0, size = 0;
        // The first query asks for the size alone, so the array can be sized before the second
        // fetches the data.
        if (::RegQueryValueEx(key, lpszValueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            binary.SetSize(static_cast<INT_PTR>(size));
            ok = ::RegQueryValueEx(key, lpszValueName, nullptr, &type, binary.GetData(), &size) == ERROR_SUCCESS;
            // Cuts the array to the bytes actually delivered, in case the value became shorter
            // between the two queries.
            if (ok) binary.SetSize(static_cast<INT_PTR>(size));
        }
    }
    if (key) ::RegCloseKey(key);
    if (!ok && !bWrite) binary.RemoveAll();
    return ok;
}

namespace {

// Holds its own strings, so the defaults and the caller's names are handled alike.
struct RegistryNames {
    CString value, key, profile;
};

// Null and empty names are treated the same. A missing value name becomes "Main"; a missing key or
// profile comes from the application and stays empty if it has none, which callers test for the
// key.
RegistryNames DefaultNames(LPCTSTR lpszValueName, LPCTSTR lpszRegistryKey, LPCTSTR lpszProfileName)
{
    RegistryNames names{lpszValueName ? lpszValueName : u"", lpszRegistryKey ? lpszRegistryKey : u"",
                        lpszProfileName ? lpszProfileName : u""};
    CWinApp* app = AfxGetApp();
    if (names.value.IsEmpty()) names.value = u"Main";
    if (names.key.IsEmpty() && app && app->m_pszRegistryKey) names.key = app->m_pszRegistryKey;
    if (names.profile.IsEmpty() && app && app->m_pszProfileName) names.profile = app->m_pszProfileName;
    return names;
}

} // namespace

// The steps run from saving documents through computing to writing, and the first failure ends
// them. The key name is tested after the first two, so FALSE may come back with documents already
// saved.
BOOL COXWorkspaceState::StoreToRegistry(LPCTSTR lpszValueName, LPCTSTR lpszRegistryKey, LPCTSTR lpszProfileName,
                                        HKEY hRootKey, BOOL bSaveModified, BOOL bCompute, BOOL bClearModified)
{
    if (bSaveModified && !SaveDocuments(bClearModified)) return FALSE;
    if (bCompute) ComputeProperties();
    const RegistryNames names = DefaultNames(lpszValueName, lpszRegistryKey, lpszProfileName);
    if (names.key.IsEmpty()) return FALSE;
    CByteArray binary;
    if (!StoreToBinary(binary)) return FALSE;
    return ReadWriteRegistryValue(TRUE, names.value, names.key, names.profile, hRootKey, binary);
}

// A missing value, a damaged image or an absent key name gives FALSE with the members unchanged
// and nothing applied.
BOOL COXWorkspaceState::LoadFromRegistry(LPCTSTR lpszValueName, LPCTSTR lpszRegistryKey, LPCTSTR lpszProfileName,
                                         HKEY hRootKey, BOOL bApply)
{
    const RegistryNames names = DefaultNames(lpszValueName, lpszRegistryKey, lpszProfileName);
    if (names.key.IsEmpty()) return FALSE;
    CByteArray binary;
    if (!ReadWriteRegistryValue(FALSE, names.value, names.key, names.profile, hRootKey, binary)) return FALSE;
    if (!LoadFromBinary(binary)) return FALSE;
    if (bApply) ApplyProperties();
    return TRUE;
}
