// libcurl is loaded with the first FTP, mail or web request, not at start:
// linked to the program it and its TLS, SSH, LDAP and Kerberos libraries
// held five megabytes resident in every session.
//
// The sources that call libcurl include this header instead of its own: each
// of its functions they name is reached through a pointer looked up in the
// loaded library (LateLibrary). A function missing from the list below fails
// the link, since the program is not linked to libcurl.
#pragma once

#include "platform/base/LateLibrary.h"

// The type-checking wrapper of curl_easy_setopt is a macro of the function's
// name, which the list below takes for itself.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

namespace vesk::net {

class CurlLibrary {
public:
    // Loads libcurl and sets it up once (curl_global_init); false, with the
    // reason on the standard error, when it cannot be.
    static bool Load();
    // libcurl's function of that name (see LateLibrary::Function).
    static void* Function(const char* name);
};

} // namespace vesk::net

#define VESK_CURL_CALL(fn) VESK_LATE_CALL(::vesk::net::CurlLibrary::Function, fn)

#define curl_easy_cleanup VESK_CURL_CALL(curl_easy_cleanup)
#define curl_easy_init VESK_CURL_CALL(curl_easy_init)
#define curl_easy_perform VESK_CURL_CALL(curl_easy_perform)
#define curl_easy_reset VESK_CURL_CALL(curl_easy_reset)
#define curl_easy_setopt VESK_CURL_CALL(curl_easy_setopt)
#define curl_global_init VESK_CURL_CALL(curl_global_init)
#define curl_multi_add_handle VESK_CURL_CALL(curl_multi_add_handle)
#define curl_multi_cleanup VESK_CURL_CALL(curl_multi_cleanup)
#define curl_multi_info_read VESK_CURL_CALL(curl_multi_info_read)
#define curl_multi_init VESK_CURL_CALL(curl_multi_init)
#define curl_multi_perform VESK_CURL_CALL(curl_multi_perform)
#define curl_multi_poll VESK_CURL_CALL(curl_multi_poll)
#define curl_multi_remove_handle VESK_CURL_CALL(curl_multi_remove_handle)
#define curl_multi_wakeup VESK_CURL_CALL(curl_multi_wakeup)
#define curl_slist_append VESK_CURL_CALL(curl_slist_append)
#define curl_slist_free_all VESK_CURL_CALL(curl_slist_free_all)
