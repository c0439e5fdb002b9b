/*
 * Parses the command line of the co-branding tool and runs one of two commands. Stamp checks the
 * options, values and logo, builds the XML document, has StampSetupImage place it between two
 * markers in the setup's bytes held in memory, and writes the result as a new file. Show reads a
 * setup's block back through TInstallerCobranding and prints its fields. Nothing is written until
 * every check has passed, and each refusal gives a message on err and an exit code that tells bad
 * arguments, file failures and unsuitable setups apart.
 */
#include "tools/cobrand/CobrandTool.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <system_error>
#include <utility>

#include "content/uInstallerCobranding.h"
#include "platform/Exception.h"
#include "platform/Text.h"
#include "tools/cobrand/SetupImage.h"

namespace cobrand {
namespace {

namespace fs = std::filesystem;

// A multiple of four, so no line splits a Base64 group: 76 characters are 19 groups, or 57 bytes
// of input.
constexpr std::size_t kBase64LineLength = 76;

const char kUsage[] =
    "usage:\n"
    "  cobrand stamp --in <setup> --out <copy> --name <company> --id <id> [--url <web address>] [--logo <png>]\n"
    "  cobrand show <setup>\n";

// Arguments are UTF-8 on both editions (Windows' wide command line is
// converted by the program), so a path is made from UTF-8, not the code page.
fs::path PathOf(const std::string& AUtf8) { return fs::path(std::u8string(AUtf8.begin(), AUtf8.end())); }

// A value must read back exactly as given: XML 1.0 cannot carry most control
// characters, and a reader turns CR LF inside text into LF.
bool IsCarriable(const std::string& AValue) {
  // NextUtf8Char moves the position past the character it returns, so start keeps where that
  // character began.
  for (std::size_t at = 0; at < AValue.size();) {
    const std::size_t start = at;
    const char32_t c = NextUtf8Char(AValue, at);
    // The decoder stands U+FFFD in for a malformed sequence; only its own
    // three bytes are the character itself.
    if (c == 0xFFFD && AValue.compare(start, at - start, "\xEF\xBF\xBD") != 0) return false;
    // Tab is the only character below 0x20 let through; LF is refused along with CR, so a value is
    // a single line.
    if ((c < 0x20 && c != '\t') || c == 0xFFFE || c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  }
  return true;
}

// Asks the file system instead of comparing names, so another spelling or a link to the same file
// counts as the same. An error, as when the output does not exist yet, counts as different.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

// Replaces ABytes with the whole file, read in binary mode so that no line ends are converted. A
// folder is refused; an empty file succeeds with no bytes.
bool ReadFile(const fs::path& APath, std::string& ABytes) {
  std::error_code ec;
  if (!fs::is_regular_file(APath, ec)) return false;
  std::ifstream file(APath, std::ios::binary);
  if (!file) return false;
  ABytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// The copy goes to a new file beside the target and takes the target's name
// only once complete, so no reader ever finds a half-written setup there.
bool WriteReplacing(const fs::path& ATarget, const std::string& ABytes, std::string& AError) {
  std::random_device random;
  // Lying in the target's own folder keeps the rename within one file system, and the random
  // suffix keeps two runs from sharing a partial file.
  fs::path partial = ATarget;
  partial += ".partial-" + IntToHex(random(), 8);
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file.write(ABytes.data(), static_cast<std::streamsize>(ABytes.size()));
    // Closed before the test because buffered bytes may fail only when flushed. A file that could
    // not be opened ends in the same branch.
    file.close();
    if (!file) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      AError = "the disk refused the copy";
      return false;
    }
  }
  std::error_code ec;
  // Takes the place of an existing target. If it fails, the old target is still there and only the
  // partial file is removed.
  fs::rename(partial, ATarget, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    AError = ec.message();
    return false;
  }
  return true;
}

// Escapes text between elements; quotes stay as they are, so the result does not suit attribute
// values. Each input character is looked at once, so the ampersand of an entity just written is
// not escaped again.
std::string EscapeXml(const std::string& AText) {
  std::string escaped;
  for (const char c : AText) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes. The single byte 0x4D gives
// the group 0x4D0000, indexes 19 and 16, and so "TQ==".
std::string WrappedBase64(const std::string& ABytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string base64;
  for (std::size_t at = 0; at < ABytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, ABytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i)
      group = (group << 8) | (i < count ? static_cast<unsigned char>(ABytes[at + i]) : 0u);
    // count input bytes yield count + 1 real characters; the remaining places are filled with '='.
    for (std::size_t i = 0; i < 4; ++i) base64 += i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 0x3f] : '=';
  }
  std::string wrapped = "\r\n";
  for (std::size_t at = 0; at < base64.size(); at += kBase64LineLength)
    wrapped += base64.substr(at, kBase64LineLength) + "\r\n";
  return wrapped;
}

// Cheap checks on the arguments come first, then the logo, then the setup file, and the write is
// last, so a refusal leaves an existing output untouched.
int Stamp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, IPictureDecoder& pictures) {
  static const std::vector<std::string> kKnown = {"--in", "--out", "--name", "--id", "--url", "--logo"};
  std::map<std::string, std::string> options;
  // Options come as key and value pairs, hence the step of two. A value is taken as it stands,
  // even if it looks like an option.
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const std::string& key = args[i];
    if (std::find(kKnown.begin(), kKnown.end(), key) == kKnown.end()) {
      err << "cobrand: unknown option " << key << "\n" << kUsage;
      return kExitUsage;
    }
    if (i + 1 >= args.size()) {
      err << "cobrand: " << key << " needs a value\n";
      return kExitUsage;
    }
    if (options.count(key)) {
      err << "cobrand: " << key << " given twice\n";
      return kExitUsage;
    }
    options[key] = args[i + 1];
  }
  for (const char* required : {"--in", "--out", "--name", "--id"}) {
    if (options[required].empty()) {
      err << "cobrand: " << required << " is required and must not be empty\n" << kUsage;
      return kExitUsage;
    }
  }

  const std::string inName = options["--in"];
  const std::string outName = options["--out"];
  const fs::path inPath = PathOf(inName);
  const fs::path outPath = PathOf(outName);
  const std::string& name = options["--name"];
  const std::string& id = options["--id"];
  // An omitted option gets an empty entry here, so leaving it out and giving an empty value mean
  // the same. References into a std::map stay valid when later lookups insert entries.
  const std::string& url = options["--url"];
  const std::string& logoName = options["--logo"];

  const std::string marker = CobrandingMarker();
  for (const auto& [label, value] : {std::pair{"--name", name}, std::pair{"--id", id}, std::pair{"--url", url}}) {
    if (!IsCarriable(value)) {
      err << "cobrand: " << label << " holds a control character or an invalid character\n";
      return kExitUsage;
    }
    // A block is found by the last two markers, so one inside a value would be taken for the
    // opening marker and cut the block short.
    if (value.find(marker) != std::string::npos) {
      err << "cobrand: " << label << " must not contain the co-branding marker\n";
      return kExitUsage;
    }
  }

  std::string logo;
  if (!logoName.empty()) {
    if (!ReadFile(PathOf(logoName), logo)) {
      err << "cobrand: cannot read the logo " << logoName << "\n";
      return kExitFailed;
    }
    // The wizard falls back to its own logo when this does not decode; say so now.
    try {
      // The decoded picture is dropped; only whether decoding raises an Exception matters here.
      pictures.DecodePng(logo);
    } catch (const Exception&) {
      err << "cobrand: the logo " << logoName << " is not a PNG picture\n";
      return kExitUsage;
    }
  }

  // Has to precede the write, whose rename would put the stamped copy in the original's place.
  if (SameFile(inPath, outPath)) {
    err << "cobrand: --out names the input file; write the co-branded copy elsewhere\n";
    return kExitUsage;
  }
  std::string setup;
  if (!ReadFile(inPath, setup)) {
    err << "cobrand: cannot read the setup file " << inName << "\n";
    return kExitFailed;
  }

  const std::string body = BuildCobrandingXml(name, id, url, logo);
  // The values were checked one by one; this also catches a marker formed
  // across the markup around them.
  if (body.find(marker) != std::string::npos) {
    err << "cobrand: the values cannot be written as a co-branding block\n";
    return kExitUsage;
  }

  TStamped stamped;
  try {
    // The same marker opens and closes the block. ESetupImage messages are worded to follow the
    // file name, as in "the setup file X is neither a Windows nor a Linux program".
    stamped = StampSetupImage(setup, marker + body + marker);
  } catch (const ESetupImage& e) {
    err << "cobrand: the setup file " << inName << " " << e.what() << "; nothing was written\n";
    return kExitRefused;
  }

  std::string error;
  if (!WriteReplacing(outPath, stamped.Bytes, error)) {
    err << "cobrand: cannot write " << outName << ": " << error << "\n";
    return kExitFailed;
  }
  // The copy must stay as runnable as the setup it came from.
  std::error_code ignored;
  // The rename brought in a newly created file with default permissions. A failure here is
  // ignored, since the copy is already complete.
  fs::permissions(outPath, fs::status(inPath, ignored).permissions(), ignored);

  if (stamped.ReplacedBlock)
    out << "note: " << inName << " already carried a block; the copy carries the new one in its place\n";
  if (stamped.Kind == TSetupKind::SignedPe)
    out << "note: the block lies inside the signature's certificate table; the signature stays valid\n";
  // The size counts the XML document alone, without its two markers or any padding.
  out << "wrote " << outName << " with a co-branding block of " << body.size() << " bytes\n";
  return kExitOk;
}

// A setup without a block is an answer, not an error: it prints "no" and still returns kExitOk.
int Show(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << kUsage;
    return kExitUsage;
  }
  const std::string& name = args[0];
  std::error_code ec;
  // Opens the file once as a test, so an unreadable one gets its own message and exit code before
  // the reader is built.
  if (!fs::is_regular_file(PathOf(name), ec) || !std::ifstream(PathOf(name), std::ios::binary)) {
    err << "cobrand: cannot read the setup file " << name << "\n";
    return kExitFailed;
  }

  TInstallerCobranding cobranding(name);
  out << "co-branded: " << (cobranding.IsExist() ? "yes" : "no") << "\n";
  out << "company_name: " << cobranding.CompanyName() << "\n";
  out << "cobrand_id: " << cobranding.CobranderId() << "\n";
  out << "company_url: " << cobranding.CompanyUrl() << "\n";
  out << "about_logo: " << cobranding.AboutLogo().Size() << " bytes\n";
  return kExitOk;
}

}  // namespace

// Puts the elements in a fixed order, name and id even when empty. It checks nothing itself:
// escaping handles markup characters but not control characters, which the caller must have
// refused.
std::string BuildCobrandingXml(const std::string& Name, const std::string& Id, const std::string& Url,
                               const std::string& Logo) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cobranding>";
  const auto textElement = [&xml](const char* element, const std::string& value) {
    xml += std::string("\r\n  <") + element + ">" + EscapeXml(value) + "</" + element + ">";
  };
  textElement("company_name", Name);
  textElement("cobrand_id", Id);
  if (!Url.empty()) textElement("company_url", Url);
  // The logo needs no escaping, as the Base64 alphabet has no markup characters.
  if (!Logo.empty()) xml += "\r\n  <files>\r\n    <about_logo>" + WrappedBase64(Logo) + "</about_logo>\r\n  </files>";
  xml += "\r\n</cobranding>\n";
  return xml;
}

int RunCobrand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, IPictureDecoder& APictures) {
  // Starts as the usage error, so the last branch only has to print.
  int code = kExitUsage;
  const std::string command = args.empty() ? std::string() : args[0];
  // The guard matters for an empty list, where stepping one past begin() would leave the vector.
  const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  if (command == "stamp") {
    code = Stamp(rest, out, err, APictures);
  } else if (command == "show") {
    code = Show(rest, out, err);
  } else if (args.size() == 1 && (command == "--help" || command == "-h")) {
    // Asked for, the usage is the answer, not a complaint.
    out << kUsage;
    code = kExitOk;
  } else {
    // Reached with no arguments, with an unknown command, and also when --help comes with further
    // arguments.
    err << kUsage;
  }
  out.flush();
  err.flush();
  return code;
}

}  // namespace cobrand
