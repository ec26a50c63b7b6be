// The wrappers of the common controls in one include.
#pragma once

#include "platform/mfc/CDateTimeCtrl.h"
#include "platform/mfc/CHeaderCtrl.h"
#include "platform/mfc/CHotKeyCtrl.h"
#include "platform/mfc/CIPAddressCtrl.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CListCtrl.h"
#include "platform/mfc/CProgressCtrl.h"
#include "platform/mfc/CRichEditCtrl.h"
#include "platform/mfc/CSliderCtrl.h"
#include "platform/mfc/CSpinButtonCtrl.h"
#include "platform/mfc/CStatusBarCtrl.h"
#include "platform/mfc/CTabCtrl.h"
#include "platform/mfc/CToolBarCtrl.h"
#include "platform/mfc/CToolTipCtrl.h"
#include "platform/mfc/CTreeCtrl.h"
