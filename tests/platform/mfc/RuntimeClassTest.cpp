// Run-time classes: derivation, creation by class and by name, casts.
#include "tests/platform/mfc/TestClasses.h"

#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CMemFile.h"

#include <cstring>

// (Outside an anonymous namespace: run-time classes are program-wide.)
class CAnimal : public CObject {
    // DECLARE_DYNAMIC gives a class record but no creation function, so CAnimal can be tested with
    // IsKindOf and used in casts, yet CreateObject on its record returns null.
    DECLARE_DYNAMIC(CAnimal)
};
class CDog : public CAnimal {
    DECLARE_DYNCREATE(CDog)
};
class CPuppy : public CDog {
    DECLARE_SERIAL(CPuppy)
};
class CStone : public CObject {
    // Sits outside the CAnimal branch, so it serves as the unrelated class in the IsKindOf and
    // downcast checks. It can be created from its class record but is not registered by name.
    DECLARE_DYNCREATE(CStone)
};
// Its constructor fails with a framework exception.
class CBroken : public CObject {
    // Serialisable, unlike CStone, so that CreateObject can find it by name and get as far as the
    // throwing constructor.
    DECLARE_SERIAL(CBroken)
    CBroken() { AfxThrowUserException(); }
};

// Looked up while the static objects are built: this file's are built
// before those of TestClasses.cpp and of the base library, whose classes
// must be found all the same.
static const bool g_foundAtStartUp =
    CRuntimeClass::FromName("CTestPoint") != nullptr && CRuntimeClass::FromName("CObArray") != nullptr;

// The second argument must name the real C++ base: IsKindOf and IsDerivedFrom follow these
// recorded links, here CPuppy to CDog to CAnimal to CObject.
IMPLEMENT_DYNAMIC(CAnimal, CObject)
IMPLEMENT_DYNCREATE(CDog, CAnimal)
IMPLEMENT_SERIAL(CPuppy, CDog, 3)
IMPLEMENT_DYNCREATE(CStone, CObject)
IMPLEMENT_SERIAL(CBroken, CObject, 1)

TEST(CRuntimeClass, IsKindOfFollowsTheChain)
{
    CPuppy puppy;
    CDog dog;
    struct Case {
        const CObject* object;
        CRuntimeClass* cls;
        bool expected;
    };
    // An object matches its own class and each ancestor, but not a descendant (dog against CPuppy)
    // or a class on another branch (CStone). A null class answers false.
    const Case cases[] = {
        {&puppy, RUNTIME_CLASS(CPuppy), true},  {&puppy, RUNTIME_CLASS(CDog), true},
        {&puppy, RUNTIME_CLASS(CAnimal), true}, {&puppy, RUNTIME_CLASS(CObject), true},
        {&dog, RUNTIME_CLASS(CPuppy), false},   {&dog, RUNTIME_CLASS(CStone), false},
        {&puppy, nullptr, false},
    };
    for (const Case& c : cases) {
        // The last row has no class record to take a name from, hence the test for null.
        SCOPED_TRACE(c.cls ? c.cls->m_lpszClassName : "null");
        EXPECT_EQ(c.object->IsKindOf(c.cls) != FALSE, c.expected);
    }
    EXPECT_STREQ(puppy.GetRuntimeClass()->m_lpszClassName, "CPuppy");
    EXPECT_EQ(RUNTIME_CLASS(CPuppy)->m_pBaseClass, RUNTIME_CLASS(CDog));
    EXPECT_EQ(RUNTIME_CLASS(CPuppy)->m_nObjectSize, static_cast<int>(sizeof(CPuppy)));
    EXPECT_TRUE(RUNTIME_CLASS(CPuppy)->IsDerivedFrom(RUNTIME_CLASS(CAnimal)));
    EXPECT_FALSE(RUNTIME_CLASS(CAnimal)->IsDerivedFrom(RUNTIME_CLASS(CPuppy)));
    // Being serialisable is not shared along the chain: CPuppy has it from IMPLEMENT_SERIAL, while
    // its base CDog, declared with DYNCREATE, does not.
    EXPECT_TRUE(puppy.IsSerializable());
    EXPECT_FALSE(dog.IsSerializable());
    EXPECT_EQ(CPuppy::GetThisClass(), RUNTIME_CLASS(CPuppy));
}

TEST(CRuntimeClass, CreationByClassAndByName)
{
    CObject* dog = RUNTIME_CLASS(CDog)->CreateObject();
    ASSERT_NE(dog, nullptr);
    EXPECT_TRUE(dog->IsKindOf(RUNTIME_CLASS(CDog)));
    // CreateObject returns a heap object that belongs to the caller.
    delete dog;
    EXPECT_EQ(RUNTIME_CLASS(CAnimal)->CreateObject(), nullptr) << "only dynamic: no creation function";

    // By name: the serialisable classes, as the framework registers them.
    CObject* puppy = CRuntimeClass::CreateObject("CPuppy");
    ASSERT_NE(puppy, nullptr);
    EXPECT_EQ(puppy->GetRuntimeClass(), RUNTIME_CLASS(CPuppy));
    delete puppy;
    CObject* wide = CRuntimeClass::CreateObject(u"CTestPoint");
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(wide->IsKindOf(RUNTIME_CLASS(CTestPoint)));
    delete wide;

    // The lookups ran before main, where no test could report a failure, so their result was kept
    // and is checked here.
    EXPECT_TRUE(g_foundAtStartUp);
    EXPECT_EQ(CRuntimeClass::FromName("CPuppy"), RUNTIME_CLASS(CPuppy));
    EXPECT_EQ(CRuntimeClass::FromName(u"CObArray"), RUNTIME_CLASS(CObArray));
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("cpuppy"), nullptr) << "names match exactly";
    EXPECT_EQ(CRuntimeClass::FromName("CStone"), nullptr) << "not serialisable, not registered";
    EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
    // The cast selects the narrow overload; a bare nullptr would fit the char16_t one equally
    // well.
    EXPECT_EQ(CRuntimeClass::FromName(static_cast<LPCSTR>(nullptr)), nullptr);

    // A constructor's framework exception is swallowed (and freed).
    EXPECT_EQ(CRuntimeClass::CreateObject("CBroken"), nullptr);

    // A class registered at run time is found too.
    static AFX_CLASSINIT late(RUNTIME_CLASS(CDog));
    // CDog is only DYNCREATE, so nothing had registered its name before. The registration outlasts
    // this test, so no other test may count on CDog being unknown.
    EXPECT_EQ(CRuntimeClass::FromName("CDog"), RUNTIME_CLASS(CDog));
}

TEST(CRuntimeClass, DowncastsAndCollections)
{
    CPuppy puppy;
    CObject* asObject = &puppy;
    EXPECT_EQ(DYNAMIC_DOWNCAST(CDog, asObject), &puppy);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CStone, asObject), nullptr);
    // A null object passes through as null, so callers need no check of their own before the cast.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CDog, static_cast<CObject*>(nullptr)), nullptr);
    EXPECT_EQ(STATIC_DOWNCAST(CAnimal, asObject), &puppy);

    // The collections are objects with their run-time classes.
    CStringList strings;
    CMapStringToPtr pointers;
    CMemFile file;
    const struct {
        const CObject* object;
        const char* name;
        bool serializable;
    } cases[] = {
        {&strings, "CStringList", true},
        {&pointers, "CMapStringToPtr", false},
        {&file, "CMemFile", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.object->GetRuntimeClass()->m_lpszClassName, c.name);
        EXPECT_TRUE(c.object->IsKindOf(RUNTIME_CLASS(CObject)));
        EXPECT_EQ(c.object->IsSerializable() != FALSE, c.serializable);
    }
    // CMemFile's record must link to CFile as the C++ class does, or code that asks for a CFile
    // would reject it.
    EXPECT_TRUE(file.IsKindOf(RUNTIME_CLASS(CFile)));
}
