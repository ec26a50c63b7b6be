// The tags of an editor's document as the HTML utilities read them: the
// view colours its document through the last line, so that the tag model
// covers every line, and lists the tags after the head in document order.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"

#include <vector>

// lParam: TagListRequest*. 1 when the view has a document.
constexpr UINT UM_EDITOR_LIST_TAGS = 35490;

struct ListedTag {
    CString text; // the line's text from the tag's column (at most kListedTagText characters)
    int line = 0;
    int column = 0;
};

struct TagListRequest {
    static constexpr int kListedTagText = 256;
    std::vector<ListedTag> tags;
};
