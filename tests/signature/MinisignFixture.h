// Key pairs and signatures made by the real minisign tool in a temporary folder
// that lives as long as the workspace. Everything blocks; call from one thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

#include "transfer/uPackageSignature.h"

struct TMinisignKeyPair {
  QString PublicFile;
  QString SecretFile;
  QString PublicLine;  // the base64 line of the public key file
};

class MinisignWorkspace {
 public:
  MinisignWorkspace();
  bool IsValid() const { return FDir.isValid(); }
  QString Path(const QString& name) const { return FDir.filePath(name); }

  // A password-less key pair "<name>.pub" / "<name>.key"; nullopt with error set on failure.
  std::optional<TMinisignKeyPair> GenerateKeys(const QString& name, QString& error) const;
  // The ".minisig" text for file: prehashed (minisign's default) or the legacy form.
  std::optional<QByteArray> Sign(const QString& file, const QString& secretKeyFile, bool legacy,
                                 const QString& trustedComment, QString& error) const;

 private:
  QTemporaryDir FDir;
};

// Runs minisign with args (no shell); true when it exits 0, else error holds its output.
bool RunMinisign(const QStringList& args, QString& error);

// The base64 line of a minisign public key file's text.
QString PublicKeyLine(const QByteArray& publicKeyFile);

// Writes bytes to a new owner-only file at path; false when it cannot.
bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// signatureFile with the signature line's key id replaced by keyFrom's.
QByteArray WithKeyId(const QByteArray& signatureFile, const TPublisherKey& keyFrom);
// signatureFile with its trusted comment line replaced.
QByteArray WithTrustedComment(const QByteArray& signatureFile, const QByteArray& comment);
