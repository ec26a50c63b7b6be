// The XML DOM node interface keeps the identity DOM nodes answer to.
#include "platform/com/msxml.h"

#include <gtest/gtest.h>

TEST(XmlDomNodeTest, TheNodeInterfaceHasTheDomsIdentity)
{
    IID parsed{};
    ASSERT_EQ(IIDFromString(u"{2933BF80-7B36-11D2-B20E-00C04F983E60}", &parsed), S_OK);
    EXPECT_TRUE(IsEqualGUID(parsed, IID_IXMLDOMNode));
    EXPECT_TRUE(IsEqualGUID(IXMLDOMNode::kIID, IID_IXMLDOMNode));
}
