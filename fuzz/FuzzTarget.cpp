// One libFuzzer executable: VESK_FUZZ_TARGET names the entry it feeds.
#include "fuzz/FuzzEntries.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Aborting here on an unknown name is what lets the later lookup use its result without a null
    // check.
    if (!vesk::fuzz::FindEntry(VESK_FUZZ_TARGET)) {
        std::fprintf(stderr, "no fuzz entry named %s\n", VESK_FUZZ_TARGET);
        std::abort();
    }
    vesk::fuzz::SetUpOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Looked up once; later inputs reuse the pointer.
    static const vesk::fuzz::Entry* entry = vesk::fuzz::FindEntry(VESK_FUZZ_TARGET);
    return entry->run(data, size);
}
