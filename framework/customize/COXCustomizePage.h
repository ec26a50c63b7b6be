// The base of every page of the Customize dialog: a child window made from
// a dialog table of its own, created when the page is first chosen, hidden
// when another page is chosen and asked for consent when the dialog closes.
#pragma once

#include "controlpack/COXLayoutManager.h"
#include "platform/base/CString.h"
#include "platform/mfc/CWnd.h"

#include <initializer_list>

class CDataExchange;
class COXCustomizeManager;
struct DLGITEMTEMPLATE;
struct DLGTEMPLATE;

class COXCustomizePage : public CWnd {
    DECLARE_DYNCREATE(COXCustomizePage)
public:
    COXCustomizePage();
    ~COXCustomizePage() override;

    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd, int left, int top, int right, int bottom,
                        UINT nID, DWORD dwStyle);
    virtual BOOL Load(COXCustomizeManager* pCustomizeManager);
    virtual void Unload();
    virtual BOOL OnCloseManager(BOOL bIsOk);
    virtual BOOL SaveWorkspaceState();
    virtual BOOL ApplyChanges();
    virtual BOOL IsSupportingApplyButton();
    virtual CString GetTitle() const;
    virtual UINT GetImageResourceID() const;
    virtual COLORREF GetImageMask() const;
    virtual CString GetTooltip() const;
    virtual CString GetGroup() const;
    virtual void SetupControls();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Runs the page's data exchange (TRUE: controls to members).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    COXCustomizeManager* GetCustomizeManager() const { return m_pCustomizeManager; }
    BOOL IsInitialized() const { return m_bInitialized; }
    DWORD GetTemplateID() const { return m_nDialogID; }

protected:
    // Makes a page's dialog table as every page has it (a control 265 by 208
    // dialog units in the pages' font) with these controls, registered under
    // the id; it lives as long as the program.
    static const DLGTEMPLATE* RegisterPageTemplate(UINT nID, std::initializer_list<DLGITEMTEMPLATE> items, short cx = 265,
                                                   short cy = 208);

    virtual void DoDataExchange(CDataExchange* pDX);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    COXCustomizeManager* m_pCustomizeManager = nullptr;
    DWORD m_nDialogID = static_cast<DWORD>(-1);
    COXLayoutManager m_LayoutManager;
    CString m_sProfileName;
    BOOL m_bInitialized = FALSE;
};
