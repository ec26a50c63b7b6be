#include "languages/java/JavaClassData.h"

JavaClassData::JavaClassData()
    : ValuePool(new JavaParseValue[kStackSize]), ValueStack(new JavaParseValue[kStackSize]), StateStack(new int[kStackSize])
{
}

JavaClassData::~JavaClassData()
{
    delete[] ValuePool;
    delete[] ValueStack;
    delete[] StateStack;
}

int JavaClassData::GetResult(CString&) { return 0; }
void JavaClassData::OnName(const JavaParseValue&) {}
void JavaClassData::OnMethodCall(const JavaParseValue&, const JavaParseValue*) {}
int JavaClassData::WantsReferences() { return 0; }
int JavaClassData::GetEndToken() { return 0; }
int JavaClassData::IsResolved() { return 1; }
