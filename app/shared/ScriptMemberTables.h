// A dispatch-map entry whose trailing VARIANT parameters a script may leave
// out: they then arrive as VT_ERROR / DISP_E_PARAMNOTFOUND.
#pragma once

#include "platform/mfc/afxdisp.h"

namespace vesk::afx {
inline std::vector<DispParam> WithOptionalTail(std::vector<DispParam> params, std::size_t optionalCount)
{
    for (std::size_t i = params.size() > optionalCount ? params.size() - optionalCount : 0; i < params.size(); ++i)
        params[i].optional = true;
    return params;
}
} // namespace vesk::afx

#define DISP_FUNCTION_OPTIONAL(theClass, szExternalName, pfnMember, vtRetVal, vtsParams, optionalCount) \
    t_.Method(vesk::afx::DispName(szExternalName), DISPID_UNKNOWN, (vtRetVal), \
              vesk::afx::WithOptionalTail(vesk::afx::DispParams(vtsParams), (optionalCount)), \
              vesk::afx::DispMethod<ThisClass>(&ThisClass::pfnMember));
