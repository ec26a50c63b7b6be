#include "languages/java/JavaClassData.h"

namespace {

// Records come to life as a parse uses them (JavaParseValue is trivially
// destructible), so a sink made for a small file touches little of its storage.
JavaParseValue* RawValues() { return static_cast<JavaParseValue*>(::operator new[](sizeof(JavaParseValue) * JavaClassData::kStackSize)); }

} // namespace

JavaClassData::JavaClassData() : ValuePool(RawValues()), ValueStack(RawValues()), StateStack(new int[kStackSize]) {}

JavaClassData::~JavaClassData()
{
    ::operator delete[](ValuePool);
    ::operator delete[](ValueStack);
    delete[] StateStack;
}

int JavaClassData::GetResult(CString&) { return 0; }
void JavaClassData::OnName(const JavaParseValue&) {}
void JavaClassData::OnMethodCall(const JavaParseValue&, const JavaParseValue*) {}
int JavaClassData::WantsReferences() { return 0; }
int JavaClassData::GetEndToken() { return 0; }
int JavaClassData::IsResolved() { return 1; }
