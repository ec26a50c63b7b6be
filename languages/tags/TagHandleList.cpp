/*
 * Keeps tag handles in document order. Insertion first purges handles without a tag, then walks
 * back from the tail; the lookup walks the same way, so it meets the nearest earlier tag first.
 */
#include "languages/tags/TagHandleList.h"

#include "editor/seams/CTagHandle.h"
#include "languages/tags/CLangTag.h"
#include "platform/base/collections.h"

static bool Before(const CLangTag* a, const CLangTag* b)
{
    return a->IsBeforePos(b->GetLineNumber(), b->m_nColumn);
}

void InsertTagHandleSorted(CPtrList* list, CLangTag* tag)
{
    if (!list || !tag) return;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        // GetNext moves pos on, so the node is remembered first and can be removed without
        // breaking the walk.
        POSITION here = pos;
        auto* handle = static_cast<CTagHandle*>(list->GetNext(pos));
        if (!handle->GetTag()) {
            list->RemoveAt(here);
            handle->Release();
        }
    }
    for (POSITION pos = list->GetTailPosition(); pos;) {
        POSITION here = pos;
        auto* handle = static_cast<CTagHandle*>(list->GetPrev(pos));
        // Before dereferences its first argument; the purge above has removed the handles whose
        // tag is null.
        if (Before(AsLangTag(handle->GetTag()), tag)) {
            list->InsertAfter(here, tag->GetHandle());
            return;
        }
    }
    list->AddHead(tag->GetHandle());
}

CLangTag* FindListedTagBefore(CPtrList* list, CLangTag* tag, DWORD mask)
{
    if (!list || !tag) return nullptr;
    for (POSITION pos = list->GetTailPosition(); pos;) {
        auto* handle = static_cast<CTagHandle*>(list->GetPrev(pos));
        CLangTag* t = AsLangTag(handle->GetTag());
        // No purge ran here, so handles without a tag are skipped.
        if (t && Before(t, tag) && (t->GetType() & mask)) return t;
    }
    return nullptr;
}
