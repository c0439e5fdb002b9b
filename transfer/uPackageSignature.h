// The publisher's detached minisign signature over the downloaded package,
// checked against the keys pinned in the product profile before the package
// runs. Nothing here raises or touches a widget; callable from any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <vector>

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
QString SignatureStatusTag(TSignatureStatus status);

// One key line; nullopt when it is not a minisign Ed25519 public key.
std::optional<TPublisherKey> ParsePublisherKey(const QString& line);
// Key lines separated by ';'; blanks around them and empty entries are ignored,
// malformed ones dropped (the build refuses them before they get here).
std::vector<TPublisherKey> ParsePublisherKeys(const QString& lines);
// The keys this build trusts (ProductSettings::PublisherKeys).
std::vector<TPublisherKey> PinnedPublisherKeys();

struct TSignatureCheck {
  TSignatureStatus Status = TSignatureStatus::ssSignatureMalformed;
  QString Reason;          // one sentence of our own for the user; empty when verified
  QString TrustedComment;  // the signed comment of a verified signature
  bool Verified() const { return Status == TSignatureStatus::ssVerified; }
};

// Checks signatureFile (the text of a ".minisig") over the bytes read from fd,
// from offset 0 to its end; fd's offset is left at the end. Blocks while it reads.
TSignatureCheck VerifyPackageSignature(int fd, const QByteArray& signatureFile, const std::vector<TPublisherKey>& keys);
// The same over bytes in memory.
TSignatureCheck VerifyPackageSignature(const QByteArray& package, const QByteArray& signatureFile,
                                       const std::vector<TPublisherKey>& keys);

// The outcome of checking a downloaded package. When verified it owns the
// read-only descriptor the check read through, made owner-executable, so the
// installer is executed from it (RunHiddenAndWait(argv, Descriptor())) and the
// path can not be swapped between check and run. Closes it when destroyed.
class TVerifiedPackage {
 public:
  TVerifiedPackage() = default;
  TVerifiedPackage(TSignatureCheck check, int fd);
  ~TVerifiedPackage();
  TVerifiedPackage(TVerifiedPackage&& other) noexcept;
  TVerifiedPackage& operator=(TVerifiedPackage&& other) noexcept;
  TVerifiedPackage(const TVerifiedPackage&) = delete;
  TVerifiedPackage& operator=(const TVerifiedPackage&) = delete;

  bool Verified() const { return FCheck.Verified() && FFd >= 0; }
  TSignatureStatus Status() const { return FCheck.Status; }
  // Short tag for the analytics exception hit; empty when verified.
  QString FailureTag() const { return SignatureStatusTag(FCheck.Status); }
  // The warning for the user: that the package was not run, and why. Empty when verified.
  QString ErrorMessage() const;
  QString TrustedComment() const { return FCheck.TrustedComment; }
  // The open descriptor of the verified package, -1 after a failure.
  int Descriptor() const { return FFd; }

 private:
  TSignatureCheck FCheck;
  int FFd = -1;
};

// Fetches the signature (SignatureAddress: ".minisig" added to the package
// address's path, before any query) with a GET of the wizard's request profile,
// opens packagePath read-only without following a link and verifies the bytes
// read through that descriptor. Blocks the calling thread for the fetch and the read.
TVerifiedPackage VerifyDownloadedPackage(const QString& packagePath, const QString& packageUrl,
                                         const std::vector<TPublisherKey>& keys);
