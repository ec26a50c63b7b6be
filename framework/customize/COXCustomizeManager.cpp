#include "framework/customize/COXCustomizeManager.h"

bool COXCustomizeManager::SaveAllPages()
{
    ++m_saveCount;
    return true;
}
