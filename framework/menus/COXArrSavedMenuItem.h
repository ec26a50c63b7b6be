// The items hidden from one shortened menu, first to last.
#pragma once

#include "framework/menus/_tagOXSAVEDMENUITEM.h"
#include "platform/base/CArray.h"

class COXArrSavedMenuItem : public CArray<_tagOXSAVEDMENUITEM, _tagOXSAVEDMENUITEM&> {
public:
    COXArrSavedMenuItem() = default;
    COXArrSavedMenuItem(const COXArrSavedMenuItem& other) { Copy(other); }
    COXArrSavedMenuItem& operator=(const COXArrSavedMenuItem& other)
    {
        if (this != &other) Copy(other);
        return *this;
    }
};
