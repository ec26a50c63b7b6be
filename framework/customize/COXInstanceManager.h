// The running instances of one executable, kept across processes: a list of
// their process ids, oldest first, and a maximum number of instances, in a
// named shared memory area guarded by a named mutex. An instance enters the
// list when its manager is made and leaves it when the manager goes; the
// other instances' main windows are told of both by a posted message.
// Lowering the maximum closes the newest surplus instances, never counting
// instances that died without leaving the list.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/collections.h"

class COXInstanceManager : public CObject {
    DECLARE_DYNAMIC(COXInstanceManager)
public:
    // Posted to the other instances' main windows: wParam 0, lParam the
    // process id of the instance that joined or left.
    static constexpr UINT WM_OX_INSTANCE_CREATED = 1946;
    static constexpr UINT WM_OX_INSTANCE_DESTROYED = 1947;
    static constexpr int kMaxListed = 1000;

    // Joins the list named `lpszListName` (made, with a maximum of 1, when no
    // instance has it open).
    explicit COXInstanceManager(LPCTSTR lpszListName);
    ~COXInstanceManager() override;

    // The list name of the calling executable: its full path with every
    // path separator removed.
    static CString GetDefaultListName();

    BOOL AddInstance(DWORD dwProcessID);
    BOOL RemoveInstance(DWORD dwProcessID);
    DWORD GetInstanceCount();
    BOOL AreOtherInstancesRunning() { return GetInstanceCount() > 1; }
    DWORD GetMaxAllowedInstances();
    BOOL SetMaxAllowedInstances(DWORD dwMaxAllowedInstances);
    BOOL GetInstanceList(CDWordArray& arrInstances);
    BOOL CheckMaxAllowedInstances(BOOL bActivateOther = TRUE);
    BOOL CloseInstance(DWORD dwProcessID);
    // The first visible, unowned top-level window of the process that is no
    // tool window, or null.
    static HWND FindMainWindow(DWORD dwProcessID);

    LPVOID GetAdditionalData();
    void ReleaseAdditionalData();
    HANDLE GetAdditionalDataMutex() const { return m_hAdditionalMutex; }
    DWORD GetAdditionalDataSize() const { return m_nAdditionalDataSize; }

    const CString& GetListName() const { return m_sListName; }

protected:
    BOOL MapMainArea();
    void UnmapMainArea();
    void InitializeSharedData();

    // Runs `fn` on the main area with its mutex held; FALSE when the area
    // cannot be reached.
    template <class Fn>
    BOOL WithMainArea(Fn fn);
    // Drops the ids of processes that no longer run (the lock is held).
    void PruneDeadInstances(DWORD* pArea);
    static void PostToInstance(DWORD dwProcessID, UINT message, LPARAM lParam);

    CString m_sListName;
    DWORD m_nMainDataSize = 0;
    DWORD m_nAdditionalDataSize = 0;
    HANDLE m_hMainMutex = nullptr;
    HANDLE m_hAdditionalMutex = nullptr;
    HANDLE m_hMap = nullptr;
    DWORD* m_pMainData = nullptr;
    LPVOID m_pAdditionalData = nullptr;
};
