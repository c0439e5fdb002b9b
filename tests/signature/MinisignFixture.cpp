/*
 * Makes key pairs and signatures by running the minisign tool, and edits signature texts so that
 * tests can feed in tampered ones. Key generation and signing both go through RunMinisign and then
 * read back the files the tool wrote in the workspace folder. Keys must be generated before their
 * secret file can be used to sign.
 */
#include "signature/MinisignFixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QList>
#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

MinisignWorkspace::MinisignWorkspace() : FDir(QDir::tempPath() + QStringLiteral("/tw_sig_XXXXXX")) {}

bool RunMinisign(const QStringList& args, QString& error) {
  // posix_spawn rather than QProcess: Qt's way of forking leaves the thread
  // sanitizer blind to later locks and it then reports races that are none.
  int output[2];
  // O_CLOEXEC closes both original ends in the child when minisign starts; the copies made on
  // descriptors 1 and 2 do not inherit the flag and stay open.
  if (::pipe2(output, O_CLOEXEC) != 0) {
    error = QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // No terminal to ask on: a password prompt fails instead of hanging.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_adddup2(&actions, output[1], 2);
  // argv only points into these arrays, so they have to stay alive and unchanged until the spawn
  // call has returned.
  std::vector<QByteArray> words{QByteArrayLiteral("minisign")};
  for (const QString& arg : args) words.push_back(QFile::encodeName(arg));
  std::vector<char*> argv;
  for (QByteArray& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The error number comes back as the result, not in errno, which is why strerror is given
  // spawned further down.
  int spawned = posix_spawnp(&pid, "minisign", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  QByteArray text;
  char buffer[4096];
  // Reads until end of file, which arrives only because the parent's own write end is already
  // closed. Draining the pipe before waitpid matters: a child blocked on a full pipe would never
  // exit.
  for (ssize_t got;
       spawned == 0 && ((got = ::read(output[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR));)
    if (got > 0) text.append(buffer, got);
  ::close(output[0]);
  if (spawned != 0) {
    error = QStringLiteral("minisign could not be started (install the minisign package): %1")
                .arg(QString::fromLocal8Bit(std::strerror(spawned)));
    return false;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A tool killed by a signal has no exit code and counts as failed too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = QStringLiteral("minisign %1 failed: %2").arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(text));
    return false;
  }
  return true;
}

QString PublicKeyLine(const QByteArray& publicKeyFile) {
  // Works for a secret key file as well, since that also opens with an untrusted comment line.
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
  // Shared by all workspaces, so each call gets a new name: sig1.minisig, then sig2.minisig.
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
  // O_EXCL refuses a path that already exists, even a symbolic link, so callers must unlink before
  // they replace a file.
  int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  qsizetype done = 0;
  // write may take only part of the data, so it goes on from done. An error leaves done short and
  // the final comparison returns false.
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
  // An unreadable file and an empty one look the same to the caller.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray WithKeyId(const QByteArray& signatureFile, const TPublisherKey& keyFrom) {
  QList<QByteArray> lines = signatureFile.split('\n');
  QByteArray body = QByteArray::fromBase64(lines[1]);
  // The decoded line holds 2 bytes of algorithm, 8 of key id and then the signature, hence the
  // offset. The text must be a complete signature file, as the line and its length are taken for
  // granted.
  std::memcpy(body.data() + 2, keyFrom.KeyId.data(), keyFrom.KeyId.size());
  lines[1] = body.toBase64();
  return lines.join('\n');
}

QByteArray WithTrustedComment(const QByteArray& signatureFile, const QByteArray& comment) {
  QList<QByteArray> lines = signatureFile.split('\n');
  // The fourth line, the global signature that covers this comment, stays as it was and so no
  // longer matches.
  lines[2] = "trusted comment: " + comment;
  return lines.join('\n');
}
