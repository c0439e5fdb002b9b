// The publisher's signature and the pinned keys. Input (NUL-separated): key
// lines (";"-separated), a ".minisig" file, the package.
// - A key line that is taken must be the Base64 of "Ed", its id and its key.
// - A verified signature's trusted comment is its file's third line, and the
//   check through a stream must reach the same verdict as the check in memory
//   and leave the stream at its end; the same signature over the package with
//   one bit changed must fail.
#include "fuzz/FuzzSupport.h"
#include "platform/Stream.h"
#include "transfer/uPackageSignature.h"

namespace {

void CheckKeys(const QString& lines) {
  for (const QString& line : lines.split(QLatin1Char(';'))) {
    const auto key = ParsePublisherKey(line.toStdString());
    if (!key) continue;
    QByteArray raw("Ed");
    raw.append(reinterpret_cast<const char*>(key->KeyId.data()), key->KeyId.size());
    raw.append(reinterpret_cast<const char*>(key->PublicKey.data()), key->PublicKey.size());
    FUZZ_CHECK(line.trimmed() == QString::fromLatin1(raw.toBase64()));
  }
}

std::string ThirdLine(const QByteArray& file) {
  QByteArray line = file.split('\n').value(2);
  if (line.endsWith('\r')) line.chop(1);
  return line.mid(QByteArrayLiteral("trusted comment: ").size()).toStdString();
}

TSignatureCheck CheckThroughStream(const std::string& package, const std::string& signature,
                                   const std::vector<TPublisherKey>& keys) {
  TMemoryStream stream(package);
  TSignatureCheck check = VerifyPackageSignature(stream, signature, keys);
  // A check that got past the signature file read the package to its end.
  if (check.Status != TSignatureStatus::ssSignatureMalformed && check.Status != TSignatureStatus::ssSignatureUnknownKey)
    FUZZ_CHECK(stream.Position() == static_cast<std::int64_t>(package.size()));
  return check;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QList<QByteArray> fields = SplitFields(InputBytes(data, size), 3);
  const QString keyLines = QString::fromLatin1(fields[0]);
  const std::string signature = fields[1].toStdString();
  const std::string package = fields[2].toStdString();
  CheckKeys(keyLines);
  const std::vector<TPublisherKey> keys = ParsePublisherKeys(fields[0].toStdString());

  const TSignatureCheck check = VerifyPackageSignature(package, signature, keys);
  FUZZ_CHECK(check.Verified() == check.Reason.empty());
  const TSignatureCheck throughStream = CheckThroughStream(package, signature, keys);
  FUZZ_CHECK(throughStream.Status == check.Status);
  FUZZ_CHECK(throughStream.TrustedComment == check.TrustedComment);
  if (!check.Verified()) return 0;

  FUZZ_CHECK(check.TrustedComment == ThirdLine(fields[1]));
  std::string altered = package.empty() ? std::string(1, '\0') : package;
  altered[altered.size() / 2] = static_cast<char>(altered[altered.size() / 2] ^ 1);
  FUZZ_CHECK(VerifyPackageSignature(altered, signature, keys).Status == TSignatureStatus::ssSignatureInvalid);
  return 0;
}
