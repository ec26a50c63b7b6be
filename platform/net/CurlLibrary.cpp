/*
 * Reaches libcurl through one lazily loaded library object that the process shares and never
 * destroys.
 */
#include "platform/net/CurlLibrary.h"

namespace vesk::net {

namespace {

LateLibrary& Curl()
{
    static LateLibrary* curl = new LateLibrary("libcurl.so.4", "libcurl");
    return *curl;
}

} // namespace

bool CurlLibrary::Load()
{
    // Tried once per process: a failed load is remembered.
    static const bool ready = Curl().Load() && curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

void* CurlLibrary::Function(const char* name) { return Curl().Function(name); }

} // namespace vesk::net
