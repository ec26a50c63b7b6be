/*
 * Gives the frame the run-time class data MFC creates it from.
 */
#include "browser/CLayoutFrame.h"

IMPLEMENT_DYNCREATE(CLayoutFrame, CMDIChildWnd)
