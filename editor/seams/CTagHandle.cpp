#include "editor/seams/CTagHandle.h"

#include "editor/lines/SmallRecords.h"
#include "editor/seams/CTag.h"
#include "platform/base/collections.h"

CTagHandle::~CTagHandle()
{
    if (m_pTag && m_pTag->m_pHandle == this) m_pTag->m_pHandle = nullptr;
}

void* CTagHandle::operator new(size_t size) { return TakeSmallRecord(size); }
void CTagHandle::operator delete(void* block, size_t size) { GiveSmallRecord(block, size); }

void CTagHandle::Release()
{
    if (--m_nRefs <= 0) delete this;
}

void ReleaseTagHandleList(CPtrList* list)
{
    if (!list) return;
    while (!list->IsEmpty()) static_cast<CTagHandle*>(list->RemoveHead())->Release();
}
