// The XML DOM node interface, as far as the program asks a node: its name,
// its parent and the sibling before it. Nodes of a DOM a script holds answer
// it through QueryInterface.
#pragma once

#include "platform/com/oaidl.h"

constexpr IID IID_IXMLDOMNode = {0x2933BF80, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

struct IXMLDOMNode : IDispatch {
    static constexpr const IID& kIID = IID_IXMLDOMNode;
    // "#document" for the document node.
    virtual HRESULT get_nodeName(BSTR* name) = 0;
    // S_FALSE and null when there is none.
    virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
    virtual HRESULT get_previousSibling(IXMLDOMNode** sibling) = 0;
};
