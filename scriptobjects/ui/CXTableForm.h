// What the panes of an information panel that hold a table share: the form
// made from its dialog template, the table (a list table or a tree table)
// over the template's list placeholder and, in the combo forms, a combo box
// above it whose handlers are those of a script toolbar's combo. The form
// holds one reference on the table and one on the combo; the form itself
// lives as long as references to it exist (the script's, the panel's once
// it is a tab), and its window goes with the last one.
#pragma once

#include "platform/mfc/CFormView.h"

class CXToolBarComboBoxButton;
class CXTreeTable;

class CXTableForm : public CFormView {
    DECLARE_DYNAMIC(CXTableForm)
public:
    ~CXTableForm() override;

    // The dialog templates of the forms and their controls.
    static constexpr UINT kTableTemplate = 1569;
    static constexpr UINT kComboListTemplate = 1570;
    static constexpr UINT kComboTreeTemplate = 1571;
    static constexpr UINT IDC_LABEL = 1302;
    static constexpr UINT IDC_COMBO = 1416;

    // Creates the form's window, then the combo box (combo forms) and the
    // table with its styles and without items or columns.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    void OnInitialUpdate() override;

    CXTreeTable* GetTable() const { return m_pTable; }
    CXToolBarComboBoxButton* GetCombo() const { return m_pCombo; }
    // The label left of the combo box takes the text's width; the combo box
    // starts right of it and reaches the form's right edge.
    void SetComboBoxLabel(LPCTSTR text);

    CString m_strName;

    void OnFinalRelease() override;

protected:
    enum class Kind { kList, kTree };
    CXTableForm(UINT templateId, UINT tableId, Kind kind, bool withCombo);

    // The form's members: the table's getter under `tableGetter`, with the
    // combo's getter and label before it in a combo form, and `type` last.
    static DispatchTable Members(const char16_t* typeName, const char16_t* tableGetter, bool withCombo);

    void PostNcDestroy() override;
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    // The combo box across the top and the table below it, in a client
    // area of the size.
    void LayOutComboForm(int width, int height, bool initial);

    UINT m_tableId;
    Kind m_kind;
    bool m_withCombo;
    CXTreeTable* m_pTable = nullptr;
    CXToolBarComboBoxButton* m_pCombo = nullptr;
    CSize m_applied{-1, -1};
};
