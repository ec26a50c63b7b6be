#include "languages/java/JavaClassData.h"

namespace {

// Records come to life as a parse uses them (JavaParseValue is trivially
// destructible), so a sink made for a small file touches little of its storage.
JavaParseValue* RawValues() { return static_cast<JavaParseValue*>(::operator new[](sizeof(JavaParseValue) * JavaClassData::kStackSize)); }
void FreeValues(JavaParseValue* values) { ::operator delete[](values); }

// The storage of a thread's last sink, kept for its next one: outlining a
// tree of sources file after file would otherwise take and give back more
// than a megabyte per file, which the allocator maps and unmaps each time
// (and every other thread of the process waits while the mappings change).
struct SpareStorage {
    JavaParseValue* pool = nullptr;
    JavaParseValue* stack = nullptr;
    int* states = nullptr;
    ~SpareStorage()
    {
        FreeValues(pool);
        FreeValues(stack);
        delete[] states;
        pool = stack = nullptr;
        states = nullptr;
    }
};
thread_local SpareStorage t_spare;

template <class T> T* Take(T*& spare, T* (*make)())
{
    T* taken = spare ? spare : make();
    spare = nullptr;
    return taken;
}

template <class T> void GiveBack(T*& spare, T* storage, void (*free)(T*))
{
    if (spare)
        free(storage);
    else
        spare = storage;
}

int* RawStates() { return new int[JavaClassData::kStackSize]; }
void FreeStates(int* states) { delete[] states; }

} // namespace

JavaClassData::JavaClassData()
    : ValuePool(Take(t_spare.pool, RawValues)), ValueStack(Take(t_spare.stack, RawValues)),
      StateStack(Take(t_spare.states, RawStates))
{
}

JavaClassData::~JavaClassData()
{
    GiveBack(t_spare.pool, ValuePool, FreeValues);
    GiveBack(t_spare.stack, ValueStack, FreeValues);
    GiveBack(t_spare.states, StateStack, FreeStates);
}

int JavaClassData::GetResult(CString&) { return 0; }
void JavaClassData::OnName(const JavaParseValue&) {}
void JavaClassData::OnMethodCall(const JavaParseValue&, const JavaParseValue*) {}
int JavaClassData::WantsReferences() { return 0; }
int JavaClassData::GetEndToken() { return 0; }
int JavaClassData::IsResolved() { return 1; }
