// The libcurl functions this program calls, each loading libcurl on its first
// call instead of the dynamic loader mapping libcurl and its two dozen
// dependencies (TLS, Kerberos, LDAP, SSH, ...) before the first window can
// show. The first call comes from a worker (an ad fetch, the analytics
// sender), so the load happens off the UI thread. Thread-safe.
//
// When libcurl cannot be loaded, every function fails the way libcurl reports
// failure (a null handle, an error code), and the transfers fail with an error
// instead of the program not starting. curl_global_init only records its
// flags until then: the library is set up as it is loaded.
//
// A libcurl function not listed below is a link error: add it here.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdarg>

namespace {

std::atomic<long> gGlobalFlags{CURL_GLOBAL_DEFAULT};
std::atomic<bool> gLoaded{false};

void* Library() {
  static void* const library = [] {
    void* handle = ::dlopen(TW_LIBCURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return handle;
    using TGlobalInit = CURLcode (*)(long);
    if (auto init = reinterpret_cast<TGlobalInit>(::dlsym(handle, "curl_global_init"))) init(gGlobalFlags.load());
    gLoaded = true;
    return handle;
  }();
  return library;
}

template <class TFunction>
TFunction Resolve(const char* name) {
  void* library = Library();
  return library ? reinterpret_cast<TFunction>(::dlsym(library, name)) : nullptr;
}

// The one argument behind the option, read as the type its option number
// range announces (the same rule libcurl itself reads it by).
template <class TResult, class THandle, class TOption>
TResult CallWithOptionArgument(TResult (*real)(THandle, TOption, ...), THandle handle, TOption option,
                               va_list arguments) {
  if (option < CURLOPTTYPE_OBJECTPOINT) return real(handle, option, va_arg(arguments, long));
  if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    return real(handle, option, va_arg(arguments, curl_off_t));
  // Data, strings, lists, call-backs and blobs all travel as pointers.
  return real(handle, option, va_arg(arguments, void*));
}

}  // namespace

#define TW_CURL_FORWARD(Result, Name, Failure, Parameters, Arguments) \
  Result Name Parameters {                                            \
    static const auto real = Resolve<decltype(&Name)>(#Name);         \
    return real ? real Arguments : Failure;                           \
  }
#define TW_CURL_FORWARD_VOID(Name, Parameters, Arguments)     \
  void Name Parameters {                                      \
    static const auto real = Resolve<decltype(&Name)>(#Name); \
    if (real) real Arguments;                                 \
  }

extern "C" {

CURLcode curl_global_init(long flags) {
  if (!gLoaded) {
    gGlobalFlags = flags;
    return CURLE_OK;
  }
  static const auto real = Resolve<decltype(&curl_global_init)>("curl_global_init");
  return real ? real(flags) : CURLE_FAILED_INIT;
}

TW_CURL_FORWARD(CURL*, curl_easy_init, nullptr, (void), ())
TW_CURL_FORWARD_VOID(curl_easy_cleanup, (CURL * handle), (handle))
TW_CURL_FORWARD(CURLcode, curl_easy_perform, CURLE_FAILED_INIT, (CURL * handle), (handle))
TW_CURL_FORWARD(CURLcode, curl_easy_pause, CURLE_FAILED_INIT, (CURL * handle, int bitmask), (handle, bitmask))
TW_CURL_FORWARD(const char*, curl_easy_strerror, "libcurl could not be loaded", (CURLcode code), (code))

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  static const auto real = Resolve<decltype(&curl_easy_setopt)>("curl_easy_setopt");
  if (!real) return CURLE_FAILED_INIT;
  va_list arguments;
  va_start(arguments, option);
  const CURLcode result = CallWithOptionArgument(real, handle, option, arguments);
  va_end(arguments);
  return result;
}

CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  static const auto real = Resolve<decltype(&curl_easy_getinfo)>("curl_easy_getinfo");
  if (!real) return CURLE_FAILED_INIT;
  va_list arguments;
  va_start(arguments, info);
  // Every kind of information is written through a pointer.
  const CURLcode result = real(handle, info, va_arg(arguments, void*));
  va_end(arguments);
  return result;
}

TW_CURL_FORWARD(CURLM*, curl_multi_init, nullptr, (void), ())
TW_CURL_FORWARD(CURLMcode, curl_multi_cleanup, CURLM_INTERNAL_ERROR, (CURLM * multi), (multi))
TW_CURL_FORWARD(CURLMcode, curl_multi_add_handle, CURLM_INTERNAL_ERROR, (CURLM * multi, CURL* easy), (multi, easy))
TW_CURL_FORWARD(CURLMcode, curl_multi_remove_handle, CURLM_INTERNAL_ERROR, (CURLM * multi, CURL* easy), (multi, easy))
TW_CURL_FORWARD(CURLMcode, curl_multi_perform, CURLM_INTERNAL_ERROR, (CURLM * multi, int* running), (multi, running))
TW_CURL_FORWARD(CURLMcode, curl_multi_poll, CURLM_INTERNAL_ERROR,
                (CURLM * multi, struct curl_waitfd extra[], unsigned int count, int timeout, int* ready),
                (multi, extra, count, timeout, ready))
TW_CURL_FORWARD(CURLMcode, curl_multi_wakeup, CURLM_INTERNAL_ERROR, (CURLM * multi), (multi))
TW_CURL_FORWARD(CURLMsg*, curl_multi_info_read, nullptr, (CURLM * multi, int* queued), (multi, queued))

TW_CURL_FORWARD(CURLU*, curl_url, nullptr, (void), ())
TW_CURL_FORWARD_VOID(curl_url_cleanup, (CURLU * url), (url))
TW_CURL_FORWARD(CURLUcode, curl_url_set, CURLUE_OUT_OF_MEMORY,
                (CURLU * url, CURLUPart part, const char* text, unsigned int flags), (url, part, text, flags))
TW_CURL_FORWARD(CURLUcode, curl_url_get, CURLUE_OUT_OF_MEMORY,
                (CURLU * url, CURLUPart part, char** text, unsigned int flags), (url, part, text, flags))

TW_CURL_FORWARD(struct curl_slist*, curl_slist_append, nullptr, (struct curl_slist * list, const char* text),
                (list, text))
TW_CURL_FORWARD_VOID(curl_slist_free_all, (struct curl_slist * list), (list))
TW_CURL_FORWARD_VOID(curl_free, (void* pointer), (pointer))

}  // extern "C"
