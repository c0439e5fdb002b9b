// The publisher's detached minisign signature over the downloaded package,
// checked against the keys pinned in the product profile before the package
// runs. Nothing here raises or touches a widget; callable from any thread.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileStream.h"
#include "platform/Stream.h"

// One pinned key: the base64 line of a minisign public key file decodes to
// "Ed", the 8-byte key id and the 32-byte Ed25519 key.
struct TPublisherKey {
  std::array<unsigned char, 8> KeyId{};
  std::array<unsigned char, 32> PublicKey{};
};

enum class TSignatureStatus {
  ssVerified,
  ssSignatureMissing,     // the ".minisig" could not be fetched
  ssSignatureMalformed,   // not a minisign signature file
  ssSignatureUnknownKey,  // signed by a key that is not pinned
  ssSignatureInvalid,     // the signature or its trusted comment does not match
  ssPackageReadError,     // the package file could not be opened or read
};

// The short analytics tag of a status ("SignatureInvalid", ...); empty for ssVerified.
std::string SignatureStatusTag(TSignatureStatus status);

// One key line; nullopt when it is not a minisign Ed25519 public key.
std::optional<TPublisherKey> ParsePublisherKey(std::string_view line);
// Key lines separated by ';'; blanks around them and empty entries are ignored,
// malformed ones dropped (the build refuses them before they get here).
std::vector<TPublisherKey> ParsePublisherKeys(std::string_view lines);
// The keys this build trusts (ProductSettings::PublisherKeys).
std::vector<TPublisherKey> PinnedPublisherKeys();

struct TSignatureCheck {
  TSignatureStatus Status = TSignatureStatus::ssSignatureMalformed;
  std::string Reason;          // one sentence of our own for the user (UTF-8); empty when verified
  std::string TrustedComment;  // the signed comment of a verified signature
  bool Verified() const { return Status == TSignatureStatus::ssVerified; }
};

// Checks signatureFile (the text of a ".minisig") over the bytes of package,
// from its beginning to its end; the stream is left at its end. Blocks while it reads.
TSignatureCheck VerifyPackageSignature(TStream& package, const std::string& signatureFile,
                                       const std::vector<TPublisherKey>& keys);
// The same over bytes in memory.
TSignatureCheck VerifyPackageSignature(const std::string& package, const std::string& signatureFile,
                                       const std::vector<TPublisherKey>& keys);

// The outcome of checking a downloaded package. When verified it owns the
// read-only stream the check read through, made owner-executable, so the
// installer is executed from it (RunHiddenAndWait(commandLine, Stream())) and
// the file can not be swapped between check and run. Closes it when destroyed.
class TVerifiedPackage {
 public:
  TVerifiedPackage() = default;
  TVerifiedPackage(TSignatureCheck check, std::unique_ptr<TFileStream> stream);

  bool Verified() const { return FCheck.Verified() && FStream; }
  TSignatureStatus Status() const { return FCheck.Status; }
  // Short tag for the analytics exception hit; empty when verified.
  std::string FailureTag() const { return SignatureStatusTag(FCheck.Status); }
  // The warning for the user: that the package was not run, and why. Empty when verified.
  std::string ErrorMessage() const;
  const std::string& TrustedComment() const { return FCheck.TrustedComment; }
  // The open stream of the verified package, positioned at its start; null after a failure.
  TFileStream* Stream() const { return FStream.get(); }

 private:
  TSignatureCheck FCheck;
  std::unique_ptr<TFileStream> FStream;
};

// Fetches the signature (SignatureAddress: ".minisig" added to the package
// address's path, before any query) with a GET of the wizard's request profile,
// opens packagePath with TFileStream::OpenRead and verifies the bytes read
// through that stream. Blocks the calling thread for the fetch and the read.
TVerifiedPackage VerifyDownloadedPackage(const std::string& packagePath, const std::string& packageUrl,
                                         const std::vector<TPublisherKey>& keys);
