/*
 * Destroys the progress control's window, if there is one, along with its record.
 */
#include "framework/statusbar/CEvolInfo.h"

COXStatusBar::CEvolInfo::~CEvolInfo()
{
    if (m_progress.m_hWnd) m_progress.DestroyWindow();
}
