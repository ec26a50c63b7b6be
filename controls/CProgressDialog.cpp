#include "controls/CProgressDialog.h"

IMPLEMENT_DYNAMIC(CProgressDialog, CDialog)

CProgressDialog::CProgressDialog() = default;
