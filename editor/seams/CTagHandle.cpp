#include "editor/seams/CTagHandle.h"

#include "editor/seams/CTag.h"

CTagHandle::~CTagHandle()
{
    if (m_pTag && m_pTag->m_pHandle == this) m_pTag->m_pHandle = nullptr;
}

void CTagHandle::Release()
{
    if (--m_nRefs <= 0) delete this;
}
