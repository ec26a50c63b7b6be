// A drop-down list with an edit field on a script toolbar; its list height
// is the button's drop height. The edit field is the program's combo edit:
// it paints in the editor's colours and, when Enter goes down, calls the
// function `onReturnHandler` of the script `scriptHandler`. Opening the list
// calls `onDropDownHandler`, whose list answer becomes the rows; picking a
// row or typing calls `onTextChangeHandler` with the text and
// `onItemChangeHandler` with the chosen row.
#pragma once

#include "controls/CComboBoxEdit.h"
#include "scriptobjects/ui/CXToolBarButton.h"

class CComboBox;
class CToolBarComboBox;

class CXToolBarComboBoxButton : public CXToolBarButton {
    DECLARE_DYNAMIC(CXToolBarComboBoxButton)
public:
    CXToolBarComboBoxButton();
    ~CXToolBarComboBoxButton() override;

    CComboBoxEdit& InnerEdit() { return m_edit; }
    // A window for the button, not yet created; the button takes it over
    // once made (AttachWindow).
    CComboBox* NewComboWindow();

    // The drop-down handler's rows for the list (on opening it).
    void RunDropDownHandler();
    // The text and row change handlers, in this order.
    void RunChangeHandlers();

    // Script members.
    BSTR GetScriptHandler();
    void SetScriptHandler(LPCTSTR path);
    BSTR GetOnReturnHandler();
    void SetOnReturnHandler(LPCTSTR function);
    BSTR GetOnDropDownHandler();
    void SetOnDropDownHandler(LPCTSTR function);
    BSTR GetOnTextChangeHandler();
    void SetOnTextChangeHandler(LPCTSTR function);
    BSTR GetOnItemChangeHandler();
    void SetOnItemChangeHandler(LPCTSTR function);
    long GetDropDownHeight();
    void SetDropDownHeight(long height);
    long GetIndex();
    void SetIndex(long index);
    BOOL GetEnable();
    void SetEnable(BOOL enable);
    BOOL GetEditable();
    void SetEditable(BOOL editable);
    BOOL SetActive();
    void Insert(LPCTSTR text);
    DECLARE_DISPATCH_MAP()

protected:
    // The combo box's window is there: its edit field becomes the inner edit.
    void OnWindowAttached() override;
    void OnWindowGoing() override;

private:
    CToolBarComboBox* Combo() const;
    // Whether the window is there; without it the line about the member.
    bool Placed(const char16_t* what) const;

    CString m_scriptHandler;
    CString m_onReturnHandler;
    CString m_onDropDownHandler;
    CString m_onTextChangeHandler;
    CString m_onItemChangeHandler;
    CComboBoxEdit m_edit;
};
