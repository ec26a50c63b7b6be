// The script object "ProgressBar": a progress dialog that a long script shows
// and advances. The dialog is made by the main window and bound to the run
// of the script that made the object, so that its Cancel button stops that
// run. Every member sends to the dialog (its close request is posted) and
// then lets the user-interface thread dispatch what is pending, so the
// dialog paints while a worker script loops. The dialog closes when the
// object goes.
#pragma once

#include "app/shared/ArchiveStreamPersist.h"
#include "platform/mfc/afxdisp.h"

class CXScript;

class CXProgressBar : public CCmdTarget {
    DECLARE_DYNAMIC(CXProgressBar)
public:
    // One reference, held by the creator; no dialog.
    CXProgressBar();
    CXProgressBar(const CXProgressBar&) = delete;
    CXProgressBar& operator=(const CXProgressBar&) = delete;

    // Has the main window make the dialog and sets it up: bound to `run`,
    // the title as its window text, the message, the range when low < high
    // and the step when it is above 0. False (and no dialog) without a main
    // window or a dialog.
    bool MakeDialog(CXScript* run, LPCTSTR title, LPCTSTR message, long low, long high, long step);
    HWND DialogWindow() const;

    // Script members.
    BSTR GetType();
    void Show();
    void Close();
    void SetRange(const VARIANT& low, const VARIANT& high);
    long SetPosition(const VARIANT& position);
    long SetStepSize(const VARIANT& step);
    long Step();
    void SetMessage(LPCTSTR text);
    long Offset(const VARIANT& delta);

    static const CLSID& ClassId();
    IUnknown* GetInterfaceHook(const void* iid) override { return m_persist.Answer(iid); }
    // Nothing is stored.
    void Serialize(CArchive&) override {}

    DECLARE_DISPATCH_MAP()

protected:
    void OnFinalRelease() override;

private:
    // Sends to the dialog, then has the user-interface thread catch up; 0
    // without a dialog.
    LRESULT ToDialog(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hDialog = nullptr;
    // The run the dialog's Cancel stops, kept alive (one reference) for as
    // long as the dialog may still reach it.
    CXScript* m_pRun = nullptr;
    ArchiveStreamPersist m_persist{*this, ClassId()};
};
