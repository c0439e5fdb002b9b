// The publisher's signature and the pinned keys. Input (NUL-separated): key
// lines (";"-separated), a ".minisig" file, the package.
// - A key line that is taken must be the Base64 of "Ed", its id and its key.
// - A verified signature's trusted comment is its file's third line, and the
//   check through a file descriptor must reach the same verdict as the check in
//   memory; the same signature over the package with one bit changed must fail.
#include <sys/mman.h>
#include <unistd.h>

#include "fuzz/FuzzSupport.h"
#include "transfer/uPackageSignature.h"

namespace {

void CheckKeys(const QString& lines) {
  for (const QString& line : lines.split(QLatin1Char(';'))) {
    const auto key = ParsePublisherKey(line);
    if (!key) continue;
    QByteArray raw("Ed");
    raw.append(reinterpret_cast<const char*>(key->KeyId.data()), key->KeyId.size());
    raw.append(reinterpret_cast<const char*>(key->PublicKey.data()), key->PublicKey.size());
    // Qt's decoder drops a dangling last character that carries no whole byte;
    // the build refuses a pinned key line that is not exactly 56 characters.
    const QString encoded = QString::fromLatin1(raw.toBase64());
    const QString given = line.trimmed();
    FUZZ_CHECK(given == encoded || (given.size() == encoded.size() + 1 && given.startsWith(encoded)));
  }
}

QByteArray ThirdLine(const QByteArray& file) {
  QByteArray line = file.split('\n').value(2);
  if (line.endsWith('\r')) line.chop(1);
  return line.mid(QByteArrayLiteral("trusted comment: ").size());
}

TSignatureCheck CheckThroughDescriptor(const QByteArray& package, const QByteArray& signature,
                                       const std::vector<TPublisherKey>& keys) {
  const int fd = ::memfd_create("package", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(::write(fd, package.constData(), static_cast<std::size_t>(package.size())) == package.size());
  TSignatureCheck check = VerifyPackageSignature(fd, signature, keys);
  FUZZ_CHECK(::lseek(fd, 0, SEEK_CUR) == package.size());
  ::close(fd);
  return check;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QList<QByteArray> fields = SplitFields(InputBytes(data, size), 3);
  const QString keyLines = QString::fromLatin1(fields[0]);
  const QByteArray& signature = fields[1];
  const QByteArray& package = fields[2];
  CheckKeys(keyLines);
  const std::vector<TPublisherKey> keys = ParsePublisherKeys(keyLines);

  const TSignatureCheck check = VerifyPackageSignature(package, signature, keys);
  FUZZ_CHECK(check.Verified() == check.Reason.isEmpty());
  const TSignatureCheck throughFile = CheckThroughDescriptor(package, signature, keys);
  FUZZ_CHECK(throughFile.Status == check.Status);
  FUZZ_CHECK(throughFile.TrustedComment == check.TrustedComment);
  if (!check.Verified()) return 0;

  FUZZ_CHECK(check.TrustedComment == QString::fromUtf8(ThirdLine(signature)));
  QByteArray altered = package.isEmpty() ? QByteArray(1, '\0') : package;
  altered[altered.size() / 2] = static_cast<char>(altered[altered.size() / 2] ^ 1);
  FUZZ_CHECK(VerifyPackageSignature(altered, signature, keys).Status == TSignatureStatus::ssSignatureInvalid);
  return 0;
}
