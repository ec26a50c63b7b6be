// The arrangement of an MDI application saved and restored as a whole: the
// main window's placement, the layout of its docking bars, every open MDI
// child frame with its document and splitter, and the main frame's own
// splitter. Each of the four can be left out. The state is taken into the
// object, written as one archive image to a file or a binary registry value
// (HKCU\Software\<key>\<profile>\WorkspaceState, value "Main" by default),
// read back and applied.
//
// Loading reads the whole image before it takes anything: an image that is
// damaged, of another version, or that names any class but the workspace's
// own records and the dock state leaves the object as it was and reports
// FALSE.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/collections.h"
#include "platform/base/registry.h"
#include "platform/win/winuser.h"

class CDockState;
class CFrameWnd;
class CWnd;

class COXWorkspaceState : public CObject {
    DECLARE_SERIAL(COXWorkspaceState)
public:
    // The first value of every image.
    static constexpr DWORD kMagic = 0x1234FEDC;
    static constexpr int kVersion = 1;

    COXWorkspaceState();
    ~COXWorkspaceState() override;

    // Forgets everything: the current screen size, all four parts included,
    // no placement, no bars, no child frames, no splitter panes.
    void Reset();

    void Serialize(CArchive& ar) override;

    virtual BOOL ComputeProperties();
    virtual BOOL ApplyProperties();
    // bSaveModified: the application saves its modified documents first
    // (nothing is stored when it does not, or the user cancels), and with
    // bClearModified every document counts as saved afterwards.
    virtual BOOL StoreToFile(LPCTSTR lpszFileName, BOOL bSaveModified = TRUE, BOOL bCompute = TRUE,
                             BOOL bClearModified = TRUE);
    virtual BOOL LoadFromFile(LPCTSTR lpszFileName, BOOL bApply = TRUE);
    // Empty names stand for "Main" and the application's registry key and
    // profile name.
    virtual BOOL StoreToRegistry(LPCTSTR lpszValueName = nullptr, LPCTSTR lpszRegistryKey = nullptr,
                                 LPCTSTR lpszProfileName = nullptr, HKEY hRootKey = HKEY_CURRENT_USER,
                                 BOOL bSaveModified = TRUE, BOOL bCompute = TRUE, BOOL bClearModified = TRUE);
    virtual BOOL LoadFromRegistry(LPCTSTR lpszValueName = nullptr, LPCTSTR lpszRegistryKey = nullptr,
                                  LPCTSTR lpszProfileName = nullptr, HKEY hRootKey = HKEY_CURRENT_USER,
                                  BOOL bApply = TRUE);
    virtual BOOL ComputeChildFrameProperties();
    virtual BOOL ApplyChildFrameProperties();
    virtual BOOL ComputeSplitterProperties(CFrameWnd* pFrame);
    virtual BOOL ApplySplitterProperties(CFrameWnd* pFrame);
    virtual void StoreProperties(CArchive& ar);
    virtual void LoadProperties(CArchive& ar);
    // Raises the file's or the archive's exception on failure.
    virtual void SerializeFile(LPCTSTR lpszFileName, BOOL bStoring);
    virtual BOOL LoadFromBinary(const CByteArray& binary);
    virtual BOOL StoreToBinary(CByteArray& binary);
    virtual BOOL ReadWriteRegistryValue(BOOL bWrite, LPCTSTR lpszValueName, LPCTSTR lpszRegistryKey,
                                        LPCTSTR lpszProfileName, HKEY hRootKey, CByteArray& binary);

    BOOL GetIncludeMainWindow() const { return m_bIncludeMainWindow; }
    void SetIncludeMainWindow(BOOL bInclude) { m_bIncludeMainWindow = bInclude; }
    BOOL GetIncludeBars() const { return m_bIncludeBars; }
    void SetIncludeBars(BOOL bInclude) { m_bIncludeBars = bInclude; }
    BOOL GetIncludeChildFrames() const { return m_bIncludeChildFrames; }
    void SetIncludeChildFrames(BOOL bInclude) { m_bIncludeChildFrames = bInclude; }
    BOOL GetIncludeSplitterPanes() const { return m_bIncludeSplitterPanes; }
    void SetIncludeSplitterPanes(BOOL bInclude) { m_bIncludeSplitterPanes = bInclude; }

    const WINDOWPLACEMENT& GetMainPlacement() const { return m_mainPlacement; }
    SIZE GetScreenSize() const { return SIZE{m_nScreenWidth, m_nScreenHeight}; }
    const CDockState& GetBarState() const { return *m_pBarState; }
    const CObArray& GetChildFrames() const { return *m_pChildFrames; }
    const CObArray& GetSplitterPanes() const { return *m_pSplitterPanes; }
    int GetVersion() const { return m_nVersion; }

    // A placement without its length: flags, show command, the minimised
    // and maximised positions and the normal rectangle.
    static void StorePlacement(CArchive& ar, const WINDOWPLACEMENT& placement);
    static void LoadPlacement(CArchive& ar, WINDOWPLACEMENT& placement);
    // Reads an object array whose elements are each a new object of
    // pElementClass (or a class derived from it) into the empty array;
    // anything else raises the archive's exception, with what was read freed.
    static void ReadObjectArray(CArchive& ar, CObArray& array, const CRuntimeClass* pElementClass);

protected:
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    BOOL m_bIncludeMainWindow = TRUE;
    WINDOWPLACEMENT m_mainPlacement{};
    BOOL m_bIncludeBars = TRUE;
    CDockState* m_pBarState = nullptr;
    BOOL m_bIncludeChildFrames = TRUE;
    CObArray* m_pChildFrames = nullptr;
    BOOL m_bIncludeSplitterPanes = TRUE;
    CObArray* m_pSplitterPanes = nullptr;
    int m_nVersion = -1;
};
