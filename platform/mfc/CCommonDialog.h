// CCommonDialog: the base of the framework's common dialogs (file, colour,
// font, print, page setup), each run by DoModal over the layer's dialog.
//
// The framework hooks each dialog: from its WM_INITDIALOG the object is the
// dialog's window object (for the file dialog, of the hook's child dialog),
// OnInitDialog runs there and the message map sees the dialog's messages.
// OK and Cancel are the dialog's own: OnOK takes the data exchange's values
// and then lets the dialog finish.
#pragma once

#include "platform/mfc/CDialog.h"
#include "platform/win/commdlg/commdlg.h"

class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd = nullptr);

    // The framework's hook procedure of every common dialog.
    static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    void OnOK() override;
    void OnCancel() override;
    // The owner a common dialog is given (the parent's top-level window).
    HWND OwnerForModal();
    // Around the layer's call: the next hooked dialog of the thread is this
    // object's; afterwards the object lets go of the (destroyed) window.
    void BeginHook();
    void EndHook();
    // Held over the layer's call of a modal common dialog: the application
    // is in a modal state meanwhile.
    class ModalState {
    public:
        ModalState();
        ~ModalState();
        ModalState(const ModalState&) = delete;
        ModalState& operator=(const ModalState&) = delete;
    };
    // IDOK when the layer's call succeeded, IDCANCEL otherwise (cancelled
    // or failed: CommDlgExtendedError tells which).
    static INT_PTR ResultOf(BOOL ok) { return ok ? IDOK : IDCANCEL; }
};
