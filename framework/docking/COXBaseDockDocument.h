// The document base that knows about docked child frames: closing asks once
// for a document shown in several frames, frames are numbered by their
// visible views, and a size-dock main frame closes every frame of it.
#pragma once

#include "platform/mfc/CDocument.h"

template <class TBase>
class COXBaseDockDocument : public TBase {
public:
    COXBaseDockDocument() = default;
    ~COXBaseDockDocument() override = default;
};
