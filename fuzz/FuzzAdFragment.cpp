// The ad zone's HTML fragment. Its three addresses must be those a plain search
// from the front gives (the rules as written, with the standard library's own
// search as the reference), no address may run past its closing quote, and the
// linear search that finds the picture address again must agree with the
// standard search everywhere.
#include <algorithm>
#include <string>

#include "content/uAdFragment.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string Between(const std::string& text, const std::string& start, const std::string& end) {
  const std::size_t at = text.find(start);
  if (at == std::string::npos) return {};
  const std::size_t value = at + start.size();
  const std::size_t stop = text.find(end, value);
  return stop == std::string::npos ? std::string() : text.substr(value, stop - value);
}

void CheckFragment(const std::string& html) {
  const std::string img = "<img src='";
  const std::string quote = "'";
  const TAdFragment fragment = ParseAdFragment(html);

  FUZZ_CHECK(fragment.Url == Between(html, "<a href='", quote));
  FUZZ_CHECK(fragment.PictureUrl == Between(html, img, quote));
  const std::string rest =
      fragment.PictureUrl.empty() ? html : html.substr(html.find(fragment.PictureUrl) + fragment.PictureUrl.size());
  const std::string view = Between(rest, img, quote);
  // Removing each "amp;" of the text once, left to right, is not removing
  // until none is left: "aamp;mp;" keeps one.
  std::string once;
  for (std::size_t from = 0, at;; from = at + 4) {
    at = view.find("amp;", from);
    once += view.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (at == std::string::npos) break;
  }
  FUZZ_CHECK(fragment.ViewDummyImgUrl == once);
  FUZZ_CHECK(fragment.Url.find(quote) == std::string::npos && fragment.PictureUrl.find(quote) == std::string::npos &&
             fragment.ViewDummyImgUrl.find(quote) == std::string::npos);
}

// Text, needle and a start position that may lie before, inside or past the text.
void CheckFindFirst(const QByteArray& input) {
  const QList<QByteArray> fields = SplitFields(input, 3);
  const std::string text = fields[0].toStdString();
  const std::string needle = fields[1].toStdString();
  const auto size = static_cast<std::ptrdiff_t>(text.size());
  const std::ptrdiff_t from = fields[2].isEmpty() ? 0 : static_cast<unsigned char>(fields[2][0]) % (size + 3) - 1;
  const std::size_t expected = text.find(needle, static_cast<std::size_t>(std::max<std::ptrdiff_t>(from, 0)));
  FUZZ_CHECK(FindFirst(text, needle, from) ==
             (expected == std::string::npos ? -1 : static_cast<std::ptrdiff_t>(expected)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input = InputBytes(data, size);
  CheckFragment(input.toStdString());
  CheckFindFirst(input);
  return 0;
}
