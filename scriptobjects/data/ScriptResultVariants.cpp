/*
 * Packs results into VARIANTs returned by value, each set up by VariantInit so that one left
 * unfilled is VT_EMPTY. References move without being counted again, and whoever clears the result
 * releases the object.
 */
#include "scriptobjects/data/ScriptResultVariants.h"

#include "app/shared/CXAssociation.h"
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

VARIANT DispatchVariant(IDispatch* object)
{
    VARIANT v;
    VariantInit(&v);
    if (object) {
        V_VT(&v) = VT_DISPATCH;
        // No AddRef here, so the caller must not release its pointer afterwards.
        v.pdispVal = object;
    }
    return v;
}

VARIANT AssociationVariant(const std::u16string& key, const std::u16string& value)
{
    auto* association = new CXAssociation;
    association->SetStrings(key.c_str(), value.c_str());
    return DispatchVariant(static_cast<CCmdTarget*>(association));
}
