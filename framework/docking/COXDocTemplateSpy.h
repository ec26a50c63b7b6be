// A document template with no behaviour of its own: the framework template
// with resource id 0 and no document, frame or view class. Its pure
// operations stay unimplemented, so no object of it is ever made.
#pragma once

#include "platform/mfc/CDocTemplate.h"

class COXDocTemplateSpy : public CDocTemplate {
    DECLARE_DYNAMIC(COXDocTemplateSpy)
protected:
    COXDocTemplateSpy();
};
