#include "signature/MinisignFixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QList>
#include <QProcess>
#include <cstring>

MinisignWorkspace::MinisignWorkspace() : FDir(QDir::tempPath() + QStringLiteral("/tw_sig_XXXXXX")) {}

bool RunMinisign(const QStringList& args, QString& error) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(QStringLiteral("minisign"), args);
  if (!tool.waitForStarted()) {
    error = QStringLiteral("minisign could not be started (install the minisign package): ") + tool.errorString();
    return false;
  }
  tool.closeWriteChannel();  // a password prompt must fail, not hang
  if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
    error = QStringLiteral("minisign %1 failed: %2")
                .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(tool.readAll()));
    return false;
  }
  return true;
}

QString PublicKeyLine(const QByteArray& publicKeyFile) {
  for (const QByteArray& line : publicKeyFile.split('\n'))
    if (!line.trimmed().isEmpty() && !line.startsWith("untrusted comment:")) return QString::fromLatin1(line.trimmed());
  return {};
}

std::optional<TMinisignKeyPair> MinisignWorkspace::GenerateKeys(const QString& name, QString& error) const {
  TMinisignKeyPair pair{Path(name + QStringLiteral(".pub")), Path(name + QStringLiteral(".key")), {}};
  if (!RunMinisign({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), pair.PublicFile,
                    QStringLiteral("-s"), pair.SecretFile},
                   error))
    return std::nullopt;
  pair.PublicLine = PublicKeyLine(ReadFile(pair.PublicFile));
  return pair;
}

std::optional<QByteArray> MinisignWorkspace::Sign(const QString& file, const QString& secretKeyFile, bool legacy,
                                                  const QString& trustedComment, QString& error) const {
  static int counter = 0;
  QString signature = Path(QStringLiteral("sig%1.minisig").arg(++counter));
  QStringList args{QStringLiteral("-S"),
                   QStringLiteral("-s"),
                   secretKeyFile,
                   QStringLiteral("-m"),
                   file,
                   QStringLiteral("-x"),
                   signature,
                   QStringLiteral("-t"),
                   trustedComment};
  if (legacy) args << QStringLiteral("-l");
  if (!RunMinisign(args, error)) return std::nullopt;
  return ReadFile(signature);
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  qsizetype done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (put <= 0) break;
    done += put;
  }
  ::close(fd);
  return done == bytes.size();
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray WithKeyId(const QByteArray& signatureFile, const TPublisherKey& keyFrom) {
  QList<QByteArray> lines = signatureFile.split('\n');
  QByteArray body = QByteArray::fromBase64(lines[1]);
  std::memcpy(body.data() + 2, keyFrom.KeyId.data(), keyFrom.KeyId.size());
  lines[1] = body.toBase64();
  return lines.join('\n');
}

QByteArray WithTrustedComment(const QByteArray& signatureFile, const QByteArray& comment) {
  QList<QByteArray> lines = signatureFile.split('\n');
  lines[2] = "trusted comment: " + comment;
  return lines.join('\n');
}
