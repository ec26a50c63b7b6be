// A modeless progress dialog for long script operations. The main window
// only constructs it (UM_CREATE_PROGRESS_DIALOG); whoever asked for it
// creates its window, drives it and deletes it.
#pragma once

#include "platform/mfc/CDialog.h"

class CProgressDialog : public CDialog {
    DECLARE_DYNAMIC(CProgressDialog)
public:
    CProgressDialog();
    CProgressDialog(const CProgressDialog&) = delete;
    CProgressDialog& operator=(const CProgressDialog&) = delete;
};
