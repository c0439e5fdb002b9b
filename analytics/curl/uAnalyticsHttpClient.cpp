/*
 * Sends one blocking POST per call through a fresh libcurl easy handle. The constructor makes sure
 * the global set-up has run; PostEmptyForm then escapes the URL, sets the options, performs the
 * transfer and folds the outcome into a TPostResult. Between calls the object keeps just the user
 * agent and the time limits.
 */
#include "analytics/curl/uAnalyticsHttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>

namespace {

struct TEasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct TSlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// libcurl may deliver the body in several pieces, so each is appended; returning a count other
// than size * count would make it abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

void EnsureCurlInitialised() {
  // Once, before any request, so no two threads race through the global set-up.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

TAnalyticsHttpClient::TAnalyticsHttpClient(std::string AUserAgent, TAnalyticsTimeouts ATimeouts)
    : FUserAgent(std::move(AUserAgent)), FTimeouts(ATimeouts) {
  EnsureCurlInitialised();
}

TPostResult TAnalyticsHttpClient::PostEmptyForm(const std::string& AUrl) {
  TPostResult result;
  std::unique_ptr<CURL, TEasyDeleter> easy(curl_easy_init());
  if (!easy) {
    result.Error = "cannot create an HTTP request";
    return result;
  }
  // libcurl keeps only a pointer to this list, so it has to live until the transfer is over.
  std::unique_ptr<curl_slist, TSlistDeleter> headers(
      curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
  // The hit encoding lets DEL through, but libcurl refuses a URL carrying it
  // raw; escaped, the hit still reaches the server instead of failing for good.
  std::string url;
  url.reserve(AUrl.size());
  for (const char c : AUrl) {
    if (c == '\x7F')
      url += "%7F";
    else
      url += c;
  }
  std::string body;
  char errorText[CURL_ERROR_SIZE] = {};

  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  // With CURLOPT_POST alone libcurl would ask its read callback for the body; the empty string and
  // zero size make it send none.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, 0L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_USERAGENT, FUserAgent.c_str());
  // A zero limit does not mean "at once": libcurl takes it as its default connect limit here, and
  // as no limit for the total below.
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FTimeouts.Connect.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(FTimeouts.Total.count()));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

  const CURLcode code = curl_easy_perform(h);
  // Read after a failed transfer too, so a reply cut short keeps its status and partial body
  // beside the error.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.Status);
  result.Body = std::move(body);
  if (code != CURLE_OK) {
    result.Error = errorText[0] ? errorText : curl_easy_strerror(code);
  } else if (result.Status < 200 || result.Status > 299) {
    // Redirects end here as well: a 302 gives "HTTP status 302", with Ok left false.
    result.Error = "HTTP status " + std::to_string(result.Status);
  } else {
    result.Ok = true;
  }
  return result;
}

std::unique_ptr<IAnalyticsClient> CreateCurlAnalyticsClient(const std::string& AUserAgent,
                                                            const TAnalyticsTimeouts& ATimeouts) {
  return std::make_unique<TAnalyticsHttpClient>(AUserAgent, ATimeouts);
}
