// A view that shows nothing, so that a frame made by run-time class can
// have a neutral content.
#pragma once

#include "platform/mfc/CView.h"

class CEmptyView : public CView {
    DECLARE_DYNCREATE(CEmptyView)
public:
    void OnDraw(CDC*) override {}
};
