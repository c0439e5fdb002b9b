/*
 * Checks that libcurl is loaded by the first call that needs it, and that calls made this way
 * still pass their arguments and results through unchanged. The loading test asks the dynamic
 * linker before and after each step, so it depends on nothing in the process having used curl
 * earlier. The transfer test reads a temporary file through a file URL and needs no network.
 */
#include <curl/curl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// With RTLD_NOLOAD dlopen only finds a library that is already loaded. A successful lookup still
// adds a reference, which dlclose gives back.
bool LibcurlLoaded() {
  void* handle = ::dlopen(TW_LIBCURL_SONAME, RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

// The data carries no terminating zero, so its length is passed on. Returning less than was
// received would make curl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// Runs first in this process.
TEST(CurlOnDemand, LoadsLibcurlOnTheFirstCallThatNeedsIt) {
  EXPECT_FALSE(LibcurlLoaded()) << "libcurl was loaded with the program";
  EXPECT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  EXPECT_FALSE(LibcurlLoaded()) << "getting ready for transfers must not load it yet";
  CURL* easy = curl_easy_init();
  ASSERT_NE(easy, nullptr);
  EXPECT_TRUE(LibcurlLoaded());
  curl_easy_cleanup(easy);
}

TEST(CurlOnDemand, PassesEveryKindOfOptionArgumentAndReadsInformationBack) {
  char path[] = "/tmp/tw-curl-on-demand-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string content;
  for (int i = 0; i < 1000; ++i) content += static_cast<char>('a' + i % 26);
  ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ::close(fd);
  const std::string url = std::string("file://") + path;

  CURL* easy = curl_easy_init();
  ASSERT_NE(easy, nullptr);
  std::string received;
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_URL, url.c_str()), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received), CURLE_OK);
  // Resuming at 100 leaves 900 of the 1000 bytes, the size read back below.
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_RESUME_FROM, 100L), CURLE_OK);
  EXPECT_EQ(curl_easy_perform(easy), CURLE_OK);
  EXPECT_EQ(received, content.substr(100));
  curl_off_t size = -1;
  EXPECT_EQ(curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &size), CURLE_OK);
  EXPECT_EQ(size, 900);

  received.clear();
  // The handle keeps its other options, and this offset takes the place of the earlier one: ten
  // bytes remain.
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(990)), CURLE_OK);
  EXPECT_EQ(curl_easy_perform(easy), CURLE_OK);
  EXPECT_EQ(received, content.substr(990));
  EXPECT_STREQ(curl_easy_strerror(CURLE_OK), "No error");
  curl_easy_cleanup(easy);
  std::remove(path);
}

}  // namespace
