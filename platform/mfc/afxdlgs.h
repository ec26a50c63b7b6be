// The framework's standard dialogs and property sheets in one include.
#pragma once

#include "platform/mfc/CColorDialog.h"
#include "platform/mfc/CFindReplaceDialog.h"
#include "platform/mfc/CCommonDialog.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/CFontDialog.h"
#include "platform/mfc/CPageSetupDialog.h"
#include "platform/mfc/CPrintDialog.h"
#include "platform/mfc/CPropertyPage.h"
#include "platform/mfc/CPropertySheet.h"
