/*
 * Checks a downloaded package against the publisher's Ed25519 signature and hands out an open,
 * executable file only when it holds. VerifyDownloadedPackage fetches the signature file, opens
 * the package and passes both to VerifyPackageSignature. There Prepare parses the signature file
 * and picks the keys with the same key id, and CheckSigned verifies the package or its BLAKE2b
 * hash, then the signed comment. A failed check travels as a TSignatureCheck with a status and a
 * reason, not as an exception. Checking, changing the mode and the final rewind use one and the
 * same stream.
 */
#include "transfer/uPackageSignature.h"

#include <cstring>
#include <utility>

#include "ProductSettings.h"
#include "platform/Crypto.h"
#include "platform/Exception.h"
#include "platform/Text.h"
#include "transfer/uTransferRules.h"
#include "transfer/uWinInetRequest.h"

namespace {

constexpr std::size_t KeyIdBytes = 8;
constexpr std::size_t AlgorithmBytes = 2;
constexpr std::size_t Ed25519PublicKeyBytes = 32;
constexpr std::size_t Ed25519SignatureBytes = 64;
// 2 + 8 + 32 = 42 bytes, which is 56 Base64 characters without padding.
constexpr std::size_t PublicKeyLineBytes = AlgorithmBytes + KeyIdBytes + Ed25519PublicKeyBytes;
// 2 + 8 + 64 = 74 bytes, in Base64 99 characters and one '='.
constexpr std::size_t SignatureLineBytes = AlgorithmBytes + KeyIdBytes + Ed25519SignatureBytes;
// A signature file is a few hundred bytes; anything far larger is not one.
constexpr std::size_t MaxSignatureFileBytes = 64 * 1024;
// Large reads keep a 100 MB package to a few hundred system calls.
constexpr std::size_t ReadChunkBytes = 1 << 20;

constexpr std::string_view UntrustedPrefix = "untrusted comment: ";
constexpr std::string_view TrustedPrefix = "trusted comment: ";

struct TParsedSignature {
  // True when the signature covers the package's BLAKE2b-512 hash, false when it covers the
  // package's own bytes.
  bool Prehashed = false;
  std::array<unsigned char, KeyIdBytes> KeyId{};
  std::array<unsigned char, Ed25519SignatureBytes> Signature{};
  std::string TrustedComment;
  // Covers Signature followed by TrustedComment, which ties the comment to this one signature.
  std::array<unsigned char, Ed25519SignatureBytes> GlobalSignature{};
};

template <std::size_t N>
std::string Bytes(const std::array<unsigned char, N>& from) {
  return std::string(reinterpret_cast<const char*>(from.data()), N);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Standard Base64 of exactly size bytes, padding optional; any other character,
// padding that does not close the last group, or a dangling character that
// carries no whole byte refuses the text.
std::optional<std::string> DecodeExact(std::string_view text, std::size_t size) {
  text = Trimmed(text);
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == '=') --end;
  // Padding, where there is any, fills the last group of four exactly.
  if (end < text.size() && (text.size() % 4 != 0 || text.size() - end > 2)) return std::nullopt;
  std::string decoded;
  unsigned bits = 0;
  int held = 0;
  for (std::size_t i = 0; i < end; ++i) {
    const int value = Base64Sextet(text[i]);
    if (value < 0) return std::nullopt;
    // Older bits may fall off the top: held never exceeds 12, and only the low held bits are still
    // to be read.
    bits = (bits << 6) | static_cast<unsigned>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      decoded.push_back(static_cast<char>((bits >> held) & 0xFF));
    }
  }
  // Six bits left over mean a last character that gave no whole byte. For 74 bytes, 99 characters
  // carry 594 bits, 592 are used and 2 remain, which passes.
  if (held >= 6 || decoded.size() != size) return std::nullopt;
  return decoded;
}

// from must hold at least offset + N bytes; the callers here get that from DecodeExact, which
// returns exactly the size asked for.
template <std::size_t N>
void CopyBytes(std::array<unsigned char, N>& to, const std::string& from, std::size_t offset) {
  std::memcpy(to.data(), from.data() + offset, N);
}

// The views point into file, which must outlive them. A line end at the very end adds an empty
// last entry, so four finished lines give five.
std::vector<std::string_view> Lines(std::string_view file) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t end = file.find('\n');
    std::string_view line = file.substr(0, end);
    // Servers that rewrite line ends must not turn a good signature into a bad one.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    file.remove_prefix(end + 1);
  }
}

std::optional<TParsedSignature> ParseSignatureFile(std::string_view file) {
  if (file.size() > MaxSignatureFileBytes) return std::nullopt;
  const std::vector<std::string_view> lines = Lines(file);
  // Because of that empty entry the test is for fewer than four, not for exactly four; lines after
  // the fourth are ignored.
  if (lines.size() < 4 || !lines[0].starts_with(UntrustedPrefix) || !lines[2].starts_with(TrustedPrefix))
    return std::nullopt;

  auto body = DecodeExact(lines[1], SignatureLineBytes);
  auto global = DecodeExact(lines[3], Ed25519SignatureBytes);
  if (!body || !global) return std::nullopt;

  TParsedSignature parsed;
  // The two forms differ only in the case of the second letter: ED is prehashed, Ed signs the
  // package itself, and anything else is refused.
  if (body->starts_with("ED"))
    parsed.Prehashed = true;
  else if (!body->starts_with("Ed"))
    return std::nullopt;
  CopyBytes(parsed.KeyId, *body, AlgorithmBytes);
  CopyBytes(parsed.Signature, *body, AlgorithmBytes + KeyIdBytes);
  parsed.TrustedComment = std::string(lines[2].substr(TrustedPrefix.size()));
  CopyBytes(parsed.GlobalSignature, *global, 0);
  return parsed;
}

TSignatureCheck Failure(TSignatureStatus status, std::string reason) {
  TSignatureCheck check;
  check.Status = status;
  check.Reason = std::move(reason);
  return check;
}

// Parses the file and finds the pinned keys that carry its key id.
std::optional<TSignatureCheck> Prepare(const std::string& signatureFile, const std::vector<TPublisherKey>& keys,
                                       TParsedSignature& parsed, std::vector<const TPublisherKey*>& candidates) {
  auto signature = ParseSignatureFile(signatureFile);
  if (!signature)
    return Failure(TSignatureStatus::ssSignatureMalformed, "The publisher's signature file is damaged or incomplete.");
  parsed = std::move(*signature);
  // Several keys may share an id, so each match is kept. The pointers reach into keys, which has
  // to outlive candidates.
  for (const TPublisherKey& key : keys)
    if (key.KeyId == parsed.KeyId) candidates.push_back(&key);
  if (candidates.empty())
    return Failure(TSignatureStatus::ssSignatureUnknownKey,
                   "The package is signed with a key that this setup does not trust.");
  // No value means go on: parsed is filled and candidates holds at least one key.
  return std::nullopt;
}

// message is what was signed: the hash for the prehashed form, else the package. The result is
// ssVerified only when one key passes both checks.
TSignatureCheck CheckSigned(const TParsedSignature& parsed, const std::vector<const TPublisherKey*>& candidates,
                            const std::string& message) {
  const std::string signature = Bytes(parsed.Signature);
  const std::string global = signature + parsed.TrustedComment;
  for (const TPublisherKey* key : candidates) {
    const std::string publicKey = Bytes(key->PublicKey);
    // A key that does not match gives way to the next with the same id; once one matches, a bad
    // comment ends the search at once.
    if (!Ed25519Verify(signature, message, publicKey)) continue;
    // The trusted comment is signed separately, over the signature and the comment.
    if (!Ed25519Verify(Bytes(parsed.GlobalSignature), global, publicKey))
      return Failure(TSignatureStatus::ssSignatureInvalid,
                     "The signed comment of the publisher's signature was altered.");
    TSignatureCheck check;
    check.Status = TSignatureStatus::ssVerified;
    check.TrustedComment = parsed.TrustedComment;
    return check;
  }
  return Failure(TSignatureStatus::ssSignatureInvalid,
                 "The publisher's signature does not match the downloaded package.");
}

TSignatureCheck ReadError(const std::exception& error) {
  std::string why = ExceptionMessage(error);
  if (why.empty() || why.back() != '.') why += '.';
  return Failure(TSignatureStatus::ssPackageReadError, "The package file could not be read. " + why);
}

// Hands every byte of package, from its beginning to its end, to sink. Raises
// the stream's exception.
template <typename Sink>
void ReadWhole(TStream& package, Sink&& sink) {
  std::string buffer(ReadChunkBytes, '\0');
  package.Seek(0, TSeekOrigin::soBeginning);
  for (;;) {
    // Read may deliver less than asked, so got and not the buffer's size is handed on; 0 marks the
    // end.
    const std::size_t got = package.Read(buffer.data(), buffer.size());
    if (got == 0) return;
    sink(buffer.data(), got);
  }
}

}  // namespace

std::string SignatureStatusTag(TSignatureStatus status) {
  switch (status) {
    case TSignatureStatus::ssVerified:
      return {};
    case TSignatureStatus::ssSignatureMissing:
      return "SignatureMissing";
    case TSignatureStatus::ssSignatureMalformed:
      return "SignatureMalformed";
    case TSignatureStatus::ssSignatureUnknownKey:
      return "SignatureUnknownKey";
    case TSignatureStatus::ssSignatureInvalid:
      return "SignatureInvalid";
    case TSignatureStatus::ssPackageReadError:
      return "PackageReadError";
  }
  // Reached only with a value outside the enumerators. It gets a failure's tag, because an empty
  // tag stands for verified.
  return "SignatureInvalid";
}

std::optional<TPublisherKey> ParsePublisherKey(std::string_view line) {
  auto decoded = DecodeExact(line, PublicKeyLineBytes);
  // A key line has the same head as a signature line, letters and then key id, but Ed is its only
  // form, whichever way the package was signed.
  if (!decoded || !decoded->starts_with("Ed")) return std::nullopt;
  TPublisherKey key;
  CopyBytes(key.KeyId, *decoded, AlgorithmBytes);
  CopyBytes(key.PublicKey, *decoded, AlgorithmBytes + KeyIdBytes);
  return key;
}

// Entries are separated by semicolons, and blank or unreadable ones are left out without a
// message. When none remains, Prepare finds no candidate and a well-formed signature ends as
// ssSignatureUnknownKey.
std::vector<TPublisherKey> ParsePublisherKeys(std::string_view lines) {
  std::vector<TPublisherKey> keys;
  for (;;) {
    const std::size_t end = lines.find(';');
    const std::string_view line = Trimmed(lines.substr(0, end));
    if (!line.empty())
      if (auto key = ParsePublisherKey(line)) keys.push_back(*key);
    if (end == std::string_view::npos) return keys;
    lines.remove_prefix(end + 1);
  }
}

std::vector<TPublisherKey> PinnedPublisherKeys() { return ParsePublisherKeys(ProductSettings::PublisherKeys); }

TSignatureCheck VerifyPackageSignature(const std::string& package, const std::string& signatureFile,
                                       const std::vector<TPublisherKey>& keys) {
  TParsedSignature parsed;
  std::vector<const TPublisherKey*> candidates;
  if (auto failed = Prepare(signatureFile, keys, parsed, candidates)) return *failed;
  if (!parsed.Prehashed) return CheckSigned(parsed, candidates, package);
  TBlake2b512 hash;
  hash.Update(package.data(), package.size());
  return CheckSigned(parsed, candidates, hash.Final());
}

TSignatureCheck VerifyPackageSignature(TStream& package, const std::string& signatureFile,
                                       const std::vector<TPublisherKey>& keys) {
  TParsedSignature parsed;
  std::vector<const TPublisherKey*> candidates;
  if (auto failed = Prepare(signatureFile, keys, parsed, candidates)) return *failed;

  try {
    if (parsed.Prehashed) {
      // Hashing chunk by chunk keeps the memory needed at one buffer of 1 MiB, however large the
      // package is.
      TBlake2b512 hash;
      ReadWhole(package, [&](const char* data, std::size_t size) { hash.Update(data, size); });
      return CheckSigned(parsed, candidates, hash.Final());
    }
    // The legacy form signs the bytes themselves, and Ed25519 needs them all at once.
    std::string whole;
    // The size only reserves memory; what gets checked is what ReadWhole delivers up to the end.
    const std::int64_t size = package.Size();
    if (size > 0) whole.reserve(static_cast<std::size_t>(size));
    ReadWhole(package, [&](const char* data, std::size_t size) { whole.append(data, size); });
    return CheckSigned(parsed, candidates, whole);
  } catch (const EStreamError& error) {
    // Both kinds of read failure become ssPackageReadError; exceptions of other types leave the
    // function.
    return ReadError(error);
  } catch (const EOSError& error) {
    return ReadError(error);
  }
}

TVerifiedPackage::TVerifiedPackage(TSignatureCheck check, std::unique_ptr<TFileStream> stream)
    : FCheck(std::move(check)), FStream(std::move(stream)) {}

std::string TVerifiedPackage::ErrorMessage() const {
  if (Verified()) return {};
  std::string message = "The downloaded package could not be verified and was not run.";
  if (!FCheck.Reason.empty()) message += "\r\n" + FCheck.Reason;
  return message;
}

TVerifiedPackage VerifyDownloadedPackage(const std::string& packagePath, const std::string& packageUrl,
                                         const std::vector<TPublisherKey>& keys) {
  std::string signatureFile;
  {
    THttpRequest request;
    // Without a signature there is nothing to check against, so a failed download ends here,
    // before the package is opened.
    if (request.Get(SignatureAddress(packageUrl), std::string(), signatureFile) != hrOk) {
      const std::string why(Trimmed(request.ErrorMessage()));
      std::string reason = "The publisher's signature could not be downloaded";
      reason += why.empty() ? "." : ": " + why + ".";
      return TVerifiedPackage(Failure(TSignatureStatus::ssSignatureMissing, reason), nullptr);
    }
  }

  std::unique_ptr<TFileStream> stream;
  try {
    // Not through a link, and nobody writes to it while it stays open.
    stream = TFileStream::OpenRead(packagePath);
  } catch (const EStreamError& error) {
    return TVerifiedPackage(ReadError(error), nullptr);
  }
  // The check reads through the stream that is returned later; opening the path again could find a
  // different file.
  TSignatureCheck check = VerifyPackageSignature(*stream, signatureFile, keys);
  // The failing returns of this function pass a null stream, so an open one comes only with a
  // verified check.
  if (!check.Verified()) return TVerifiedPackage(std::move(check), nullptr);
  try {
    // Only a verified package becomes executable, and only for its owner.
    stream->MakeOwnerExecutable();
    // The check left the position at the end; whoever reads the stream next has to start at the
    // first byte.
    stream->Seek(0, TSeekOrigin::soBeginning);
  } catch (const Exception& error) {
    return TVerifiedPackage(Failure(TSignatureStatus::ssPackageReadError,
                                    "The package file could not be made executable. " + ExceptionMessage(error)),
                            nullptr);
  }
  return TVerifiedPackage(std::move(check), std::move(stream));
}
