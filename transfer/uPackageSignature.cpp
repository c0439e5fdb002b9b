#include "transfer/uPackageSignature.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>
#include <cerrno>
#include <cstring>
#include <utility>

#include "ProductSettings.h"
#include "platform/Crypto.h"
#include "platform/Exception.h"
#include "transfer/uTransferRules.h"
#include "transfer/uWinInetRequest.h"

namespace {

constexpr int KeyIdBytes = 8;
constexpr int AlgorithmBytes = 2;
constexpr int Ed25519PublicKeyBytes = 32;
constexpr int Ed25519SignatureBytes = 64;
constexpr int PublicKeyLineBytes = AlgorithmBytes + KeyIdBytes + Ed25519PublicKeyBytes;
constexpr int SignatureLineBytes = AlgorithmBytes + KeyIdBytes + Ed25519SignatureBytes;
// A signature file is a few hundred bytes; anything far larger is not one.
constexpr qsizetype MaxSignatureFileBytes = 64 * 1024;
// Large reads keep a 100 MB package to a few hundred system calls.
constexpr size_t ReadChunkBytes = 1 << 20;

const QByteArray UntrustedPrefix = QByteArrayLiteral("untrusted comment: ");
const QByteArray TrustedPrefix = QByteArrayLiteral("trusted comment: ");

struct TParsedSignature {
  bool Prehashed = false;
  std::array<unsigned char, KeyIdBytes> KeyId{};
  std::array<unsigned char, Ed25519SignatureBytes> Signature{};
  QByteArray TrustedComment;
  std::array<unsigned char, Ed25519SignatureBytes> GlobalSignature{};
};

class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : FFd(fd) {}
  ~TFileDescriptor() {
    if (FFd >= 0) ::close(FFd);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return FFd; }
  int Release() { return std::exchange(FFd, -1); }

 private:
  int FFd;
};

template <size_t N>
std::string Bytes(const std::array<unsigned char, N>& from) {
  return std::string(reinterpret_cast<const char*>(from.data()), N);
}

std::optional<QByteArray> DecodeExact(const QByteArray& text, qsizetype size) {
  auto decoded = QByteArray::fromBase64Encoding(text.trimmed(),
                                                QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != size) return std::nullopt;
  return std::move(decoded.decoded);
}

template <size_t N>
void CopyBytes(std::array<unsigned char, N>& to, const QByteArray& from, qsizetype offset) {
  std::memcpy(to.data(), from.constData() + offset, N);
}

std::optional<TParsedSignature> ParseSignatureFile(const QByteArray& file) {
  if (file.size() > MaxSignatureFileBytes) return std::nullopt;
  QList<QByteArray> lines = file.split('\n');
  // Servers that rewrite line ends must not turn a good signature into a bad one.
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  if (lines.size() < 4 || !lines[0].startsWith(UntrustedPrefix) || !lines[2].startsWith(TrustedPrefix))
    return std::nullopt;

  auto body = DecodeExact(lines[1], SignatureLineBytes);
  auto global = DecodeExact(lines[3], Ed25519SignatureBytes);
  if (!body || !global) return std::nullopt;

  TParsedSignature parsed;
  if (body->startsWith("ED"))
    parsed.Prehashed = true;
  else if (!body->startsWith("Ed"))
    return std::nullopt;
  CopyBytes(parsed.KeyId, *body, AlgorithmBytes);
  CopyBytes(parsed.Signature, *body, AlgorithmBytes + KeyIdBytes);
  parsed.TrustedComment = lines[2].mid(TrustedPrefix.size());
  CopyBytes(parsed.GlobalSignature, *global, 0);
  return parsed;
}

TSignatureCheck Failure(TSignatureStatus status, QString reason) {
  TSignatureCheck check;
  check.Status = status;
  check.Reason = std::move(reason);
  return check;
}

// Parses the file and finds the pinned keys that carry its key id.
std::optional<TSignatureCheck> Prepare(const QByteArray& signatureFile, const std::vector<TPublisherKey>& keys,
                                       TParsedSignature& parsed, std::vector<const TPublisherKey*>& candidates) {
  auto signature = ParseSignatureFile(signatureFile);
  if (!signature)
    return Failure(TSignatureStatus::ssSignatureMalformed,
                   QStringLiteral("The publisher's signature file is damaged or incomplete."));
  parsed = std::move(*signature);
  for (const TPublisherKey& key : keys)
    if (key.KeyId == parsed.KeyId) candidates.push_back(&key);
  if (candidates.empty())
    return Failure(TSignatureStatus::ssSignatureUnknownKey,
                   QStringLiteral("The package is signed with a key that this setup does not trust."));
  return std::nullopt;
}

TSignatureCheck CheckSigned(const TParsedSignature& parsed, const std::vector<const TPublisherKey*>& candidates,
                            const std::string& message) {
  const std::string signature = Bytes(parsed.Signature);
  const std::string global = signature + parsed.TrustedComment.toStdString();
  for (const TPublisherKey* key : candidates) {
    const std::string publicKey = Bytes(key->PublicKey);
    if (!Ed25519Verify(signature, message, publicKey)) continue;
    // The trusted comment is signed separately, over the signature and the comment.
    if (!Ed25519Verify(Bytes(parsed.GlobalSignature), global, publicKey))
      return Failure(TSignatureStatus::ssSignatureInvalid,
                     QStringLiteral("The signed comment of the publisher's signature was altered."));
    TSignatureCheck check;
    check.Status = TSignatureStatus::ssVerified;
    check.TrustedComment = QString::fromUtf8(parsed.TrustedComment);
    return check;
  }
  return Failure(TSignatureStatus::ssSignatureInvalid,
                 QStringLiteral("The publisher's signature does not match the downloaded package."));
}

TSignatureCheck ReadError(int error) {
  return Failure(
      TSignatureStatus::ssPackageReadError,
      QStringLiteral("The package file could not be read: %1.").arg(QString::fromStdString(SysErrorMessage(error))));
}

// Hands every byte of fd, from offset 0 to its end, to sink; 0 or the errno of the failed read.
template <typename Sink>
int ReadWhole(int fd, Sink&& sink) {
  std::vector<unsigned char> buffer(ReadChunkBytes);
  off_t offset = 0;
  for (;;) {
    ssize_t got = ::pread(fd, buffer.data(), buffer.size(), offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    sink(buffer.data(), static_cast<size_t>(got));
    offset += got;
  }
  // The caller reads the same bytes again only after a rewind.
  ::lseek(fd, offset, SEEK_SET);
  return 0;
}

}  // namespace

QString SignatureStatusTag(TSignatureStatus status) {
  switch (status) {
    case TSignatureStatus::ssVerified:
      return {};
    case TSignatureStatus::ssSignatureMissing:
      return QStringLiteral("SignatureMissing");
    case TSignatureStatus::ssSignatureMalformed:
      return QStringLiteral("SignatureMalformed");
    case TSignatureStatus::ssSignatureUnknownKey:
      return QStringLiteral("SignatureUnknownKey");
    case TSignatureStatus::ssSignatureInvalid:
      return QStringLiteral("SignatureInvalid");
    case TSignatureStatus::ssPackageReadError:
      return QStringLiteral("PackageReadError");
  }
  return QStringLiteral("SignatureInvalid");
}

std::optional<TPublisherKey> ParsePublisherKey(const QString& line) {
  auto decoded = DecodeExact(line.toLatin1(), PublicKeyLineBytes);
  if (!decoded || !decoded->startsWith("Ed")) return std::nullopt;
  TPublisherKey key;
  CopyBytes(key.KeyId, *decoded, AlgorithmBytes);
  CopyBytes(key.PublicKey, *decoded, AlgorithmBytes + KeyIdBytes);
  return key;
}

std::vector<TPublisherKey> ParsePublisherKeys(const QString& lines) {
  std::vector<TPublisherKey> keys;
  for (const QString& line : lines.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    if (line.trimmed().isEmpty()) continue;
    if (auto key = ParsePublisherKey(line)) keys.push_back(*key);
  }
  return keys;
}

std::vector<TPublisherKey> PinnedPublisherKeys() {
  return ParsePublisherKeys(QString::fromLatin1(ProductSettings::PublisherKeys));
}

TSignatureCheck VerifyPackageSignature(const QByteArray& package, const QByteArray& signatureFile,
                                       const std::vector<TPublisherKey>& keys) {
  TParsedSignature parsed;
  std::vector<const TPublisherKey*> candidates;
  if (auto failed = Prepare(signatureFile, keys, parsed, candidates)) return *failed;
  if (!parsed.Prehashed) return CheckSigned(parsed, candidates, package.toStdString());
  TBlake2b512 hash;
  hash.Update(package.constData(), static_cast<size_t>(package.size()));
  return CheckSigned(parsed, candidates, hash.Final());
}

TSignatureCheck VerifyPackageSignature(int fd, const QByteArray& signatureFile,
                                       const std::vector<TPublisherKey>& keys) {
  TParsedSignature parsed;
  std::vector<const TPublisherKey*> candidates;
  if (auto failed = Prepare(signatureFile, keys, parsed, candidates)) return *failed;

  if (parsed.Prehashed) {
    TBlake2b512 hash;
    int error = ReadWhole(fd, [&](const unsigned char* data, size_t size) { hash.Update(data, size); });
    if (error) return ReadError(error);
    return CheckSigned(parsed, candidates, hash.Final());
  }

  // The legacy form signs the bytes themselves, and Ed25519 needs them all at once.
  std::string whole;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) whole.reserve(static_cast<size_t>(info.st_size));
  int error = ReadWhole(
      fd, [&](const unsigned char* data, size_t size) { whole.append(reinterpret_cast<const char*>(data), size); });
  if (error) return ReadError(error);
  return CheckSigned(parsed, candidates, whole);
}

TVerifiedPackage::TVerifiedPackage(TSignatureCheck check, int fd) : FCheck(std::move(check)), FFd(fd) {}

TVerifiedPackage::~TVerifiedPackage() {
  if (FFd >= 0) ::close(FFd);
}

TVerifiedPackage::TVerifiedPackage(TVerifiedPackage&& other) noexcept
    : FCheck(std::move(other.FCheck)), FFd(std::exchange(other.FFd, -1)) {}

TVerifiedPackage& TVerifiedPackage::operator=(TVerifiedPackage&& other) noexcept {
  if (this != &other) {
    if (FFd >= 0) ::close(FFd);
    FCheck = std::move(other.FCheck);
    FFd = std::exchange(other.FFd, -1);
  }
  return *this;
}

QString TVerifiedPackage::ErrorMessage() const {
  if (Verified()) return {};
  QString message = QStringLiteral("The downloaded package could not be verified and was not run.");
  if (!FCheck.Reason.isEmpty()) message += QStringLiteral("\r\n") + FCheck.Reason;
  return message;
}

TVerifiedPackage VerifyDownloadedPackage(const QString& packagePath, const QString& packageUrl,
                                         const std::vector<TPublisherKey>& keys) {
  std::string signatureBytes;
  {
    THttpRequest request;
    if (request.Get(SignatureAddress(packageUrl.toStdString()), std::string(), signatureBytes) != hrOk) {
      QString why = QString::fromStdString(request.ErrorMessage()).trimmed();
      QString reason = QStringLiteral("The publisher's signature could not be downloaded");
      reason += why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": %1.").arg(why);
      return TVerifiedPackage(Failure(TSignatureStatus::ssSignatureMissing, reason), -1);
    }
  }
  const QByteArray signatureFile = QByteArray::fromStdString(signatureBytes);

  // Non-blocking only so that a planted FIFO cannot hang the open; reads go to a regular file.
  TFileDescriptor fd(::open(packagePath.toLocal8Bit().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) return TVerifiedPackage(ReadError(errno), -1);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return TVerifiedPackage(ReadError(errno), -1);
  if (!S_ISREG(info.st_mode))
    return TVerifiedPackage(
        Failure(TSignatureStatus::ssPackageReadError, QStringLiteral("The package is not a regular file.")), -1);
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);

  TSignatureCheck check = VerifyPackageSignature(fd.Get(), signatureFile, keys);
  if (!check.Verified()) return TVerifiedPackage(std::move(check), -1);
  // Only a verified package becomes executable, and only for its owner.
  if (::fchmod(fd.Get(), 0700) != 0) {
    int error = errno;
    return TVerifiedPackage(Failure(TSignatureStatus::ssPackageReadError,
                                    QStringLiteral("The package file could not be made executable: %1.")
                                        .arg(QString::fromStdString(SysErrorMessage(error)))),
                            -1);
  }
  ::lseek(fd.Get(), 0, SEEK_SET);
  return TVerifiedPackage(std::move(check), fd.Release());
}
