/*
 * Stores and loads the sample objects of the archive tests. The serial macros register each class
 * with its schema, so that an archive can create an object by its class name and then call
 * Serialize, which has to read values in the order it wrote them. The counts of live objects let a
 * test see whether everything created during a load was freed, even when that load throws.
 */
#include "tests/platform/mfc/TestClasses.h"

IMPLEMENT_SERIAL(CTestPoint, CObject, 1)
IMPLEMENT_SERIAL(CTestName, CObject, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CTestNode, CObject, 1)
IMPLEMENT_SERIAL(CTestFailing, CObject, 1)

int CTestNode::alive = 0;
int CTestFailing::alive = 0;

void CTestPoint::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << x << y;
    else ar >> x >> y;
}

void CTestName::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << name;
        return;
    }
    // Kept in a member because the archive gives the schema only once per object. A schema 1
    // record holding 5 loads as "#5".
    loadedSchema = ar.GetObjectSchema();
    if (loadedSchema == 1) {
        LONG number = 0;
        ar >> number;
        name.Format(u"#%d", number);
    } else {
        ar >> name;
    }
}

CTestNode::CTestNode() { ++alive; }

CTestNode::CTestNode(const CString& label) : label(label) { ++alive; }

CTestNode::~CTestNode()
{
    for (INT_PTR i = 0; i < children.GetSize(); ++i) delete children[i];
    --alive;
}

void CTestNode::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << label;
        children.Serialize(ar);
        ar << link;
    } else {
        ar >> label;
        children.Serialize(ar);
        ar >> link;
    }
}

CTestFailing::CTestFailing() { ++alive; }

CTestFailing::~CTestFailing() { --alive; }

void CTestFailing::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(7);
        return;
    }
    BYTE value = 0;
    ar >> value;
    AfxThrowArchiveException(CArchiveException::genericException, u"failing");
}
