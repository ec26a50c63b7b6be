// The "Instance Manager" page of the Customize dialog: the maximum number of
// running instances of the program (none, one, or a number), kept in the
// profile, the running instances as a list refreshed every second, and
// operations on the chosen one: close, switch to, bring to front, maximise,
// minimise and restore its main window.
#pragma once

#include "controlpack/COXSeparator.h"
#include "controlpack/COXStatic.h"
#include "framework/customize/COXCustomizePage.h"
#include "framework/customize/COXInstanceManager.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CListCtrl.h"
#include "platform/mfc/CSpinButtonCtrl.h"

struct NMHDR;

class COXCustomizeInstanceManagerPage : public COXCustomizePage {
    DECLARE_DYNCREATE(COXCustomizeInstanceManagerPage)
public:
    enum {
        IDD = 340,
        IDC_SEP_OPERATIONS = 1041,
        IDC_SEP_OPTIONS = 1042,
        IDC_SEP_RUNNING = 1095,
        IDC_INSTANCES = 1096,
        IDC_NO_LIMIT = 1097,
        IDC_ONE_INSTANCE = 1098,
        IDC_LIMIT_TO = 1099,
        IDC_MAX_NUMBER = 1100,
        IDC_MAX_SPIN = 1101,
        IDC_CLOSE = 1102,
        IDC_SWITCH_TO = 1103,
        IDC_BRING_TO_FRONT = 1104,
        IDC_MAXIMIZE = 1105,
        IDC_MINIMIZE = 1106,
        IDC_RESTORE = 1107,
        IDC_COUNT = 1108,
    };
    enum { kRefreshTimer = 278 };
    // The limit modes, in the order of the radio buttons.
    enum { kNoLimit = 0, kOneInstance = 1, kLimitTo = 2 };

    COXCustomizeInstanceManagerPage();
    ~COXCustomizeInstanceManagerPage() override;

    // The table of dialog 340 (registered under its id on first use).
    static LPCDLGTEMPLATE GetTemplate();

    CString GetTitle() const override { return CString(u"Instance Manager"); }
    UINT GetImageResourceID() const override { return 352; }
    CString GetTooltip() const override
    {
        return CString(u"Instance Manager allows you to limit the number of running instances");
    }
    BOOL IsSupportingApplyButton() override { return TRUE; }
    BOOL ApplyChanges() override;
    BOOL OnCloseManager(BOOL bIsOk) override;
    void SetupControls() override;

    // FALSE for a maximum outside 1..1000; with a profile name the stored
    // maximum (this one as default) wins.
    virtual BOOL InitializeInstanceManager(int nMaxAllowedInstances = 1000, LPCTSTR lpszProfileName = nullptr);
    virtual COXInstanceManager* GetInstanceManager() { return &m_instanceManager; }
    virtual void PopulateInstanceList();

    int GetLimitMode() const { return m_nLimitMode; }
    int GetMaxNumber() const { return m_nMaxNumber; }

    afx_msg void OnClose();
    afx_msg void OnSwitchTo();
    afx_msg void OnBringToFront();
    afx_msg void OnMaximize();
    afx_msg void OnMinimize();
    afx_msg void OnRestore();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void UpdateControls();
    // The process id of the selected row; 0 with none.
    DWORD GetSelectedInstance() const;
    afx_msg void OnLimitMode();
    afx_msg void OnChangeMaxNumber();
    afx_msg void OnItemChangedInstances(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CSpinButtonCtrl m_spinMax;
    CListCtrl m_listInstances;
    COXStatic m_count;
    COXSeparator m_sepOptions;
    COXSeparator m_sepOperations;
    COXSeparator m_sepRunning;
    COXInstanceManager m_instanceManager;
    int m_nLimitMode = kNoLimit;
    int m_nMaxNumber = 2;
    UINT_PTR m_nTimerID = 0;
    CFont m_fontCount;
};
