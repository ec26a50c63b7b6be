/*
 * Registers the view class for run-time creation and draws nothing itself.
 */
#include "browser/CHtmlModelessDialog.h"

IMPLEMENT_DYNCREATE(CHtmlModelessDialog, CKernoView)

void CHtmlModelessDialog::OnDraw(CDC*) {}
