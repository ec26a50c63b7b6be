// The script object "Tag": one recognised construct of an open document,
// held through its tag handle so that a script may keep the object after the
// tag is gone; every member then answers as for no tag. Scripts read its
// `range` (a Range from the tag to its closing tag), `type`, `getTagName()`
// and `getParent()`. The smart indentation hands one to the document type's
// indentation script.
#pragma once

#include "platform/com/DispatchObject.h"

class CTag;
class CTagHandle;

class CXTag : public DispatchObject {
public:
    // One reference to the tag's handle is taken; null makes an object without a tag.
    explicit CXTag(CTag* tag);

    // The wrapped tag, null when none was given or it was destroyed since.
    CTag* GetTag() const;
    // The text of the tag's line from the tag's position: a '<' with the
    // characters after it up to white space, '>' or '/'; otherwise the
    // characters up to white space. Empty without a tag.
    CString GetTagName() const;

private:
    ~CXTag() override;

    CTagHandle* m_pHandle = nullptr;
};
