// A device context that paints off-screen and copies the result to its
// target in one step when it goes, so that a window repainted piece by
// piece does not flicker. A printing target is drawn on directly.
#pragma once

#include "platform/mfc/CDC.h"

class CMemDC : public CDC {
public:
    // Paints into `target` within `rect` (the target's clip box when null);
    // off-screen, the rectangle starts filled with the target's background
    // colour.
    explicit CMemDC(CDC* target, const CRect* rect = nullptr);
    ~CMemDC() override;
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    CMemDC* operator->() { return this; }
    operator CMemDC*() { return this; }
    // Whether drawing goes to an off-screen picture.
    bool IsOffScreen() const { return m_bMemDC; }

private:
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CDC* m_pDC;
    CRect m_rect;
    bool m_bMemDC;
};
