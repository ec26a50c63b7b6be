#include "scriptobjects/data/ScriptResultVariants.h"

#include "platform/com/oleauto.h"
#include "platform/mfc/afxdisp.h"

VARIANT EmptyVariant()
{
    VARIANT v;
    VariantInit(&v);
    return v;
}

VARIANT DispatchVariant(CCmdTarget* object)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    v.pdispVal = object->GetIDispatch(FALSE); // takes the new object's reference
    return v;
}
