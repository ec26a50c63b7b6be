// The framework's extension controls in one include.
#pragma once

#include "platform/mfc/CBitmapButton.h"
#include "platform/mfc/CCheckListBox.h"
#include "platform/mfc/CRectTracker.h"
