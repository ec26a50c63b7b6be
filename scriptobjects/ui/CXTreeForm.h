// A pane of an information panel that holds one tree table filling it. The
// panel makes it for a script (newTreeForm), which fills the table through
// getTreeTable. The form holds one reference on its table; the form itself
// lives as long as references to it exist (the script's, the panel's once
// it is a tab), and its window goes with the last one.
#pragma once

#include "platform/mfc/CFormView.h"

class CXTreeTable;

class CXTreeForm : public CFormView {
    DECLARE_DYNAMIC(CXTreeForm)
public:
    static constexpr UINT IDD = 1569;
    static constexpr UINT IDC_TABLE = 1023;

    CXTreeForm();
    ~CXTreeForm() override;

    // Creates the form's window, then the table over the template's list
    // placeholder, with tree styles and no items or columns.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;

    CXTreeTable* GetTreeTable() const { return m_pTable; }
    CString m_strName;

    void OnFinalRelease() override;
    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

protected:
    void PostNcDestroy() override;
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    CXTreeTable* m_pTable = nullptr;
    CSize m_applied{-1, -1};
};
