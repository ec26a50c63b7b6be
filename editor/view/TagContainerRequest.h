// The element that holds a position, as the HTML utilities ask the view for
// it: the walk over the tag model runs on the view's thread and hands back
// plain positions and the container's text.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"

// lParam: TagContainerRequest*. 1 when a container was found.
constexpr UINT UM_EDITOR_TAG_CONTAINER = 35491;

struct TagContainerRequest {
    static constexpr int kContainerText = 256;
    // In: the position.
    int line = 0;
    int column = 0;
    // Out: the container's text from its '<' (at most kContainerText
    // characters), where it starts and, when it has one, its closing '>'.
    CString text;
    int tagLine = 0;
    int tagColumn = 0;
    bool hasPartner = false;
    int partnerLine = 0;
    int partnerColumn = 0;
};
