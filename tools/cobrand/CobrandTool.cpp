#include "tools/cobrand/CobrandTool.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <filesystem>
#include <system_error>

#include "content/uInstallerCobranding.h"
#include "tools/cobrand/SetupImage.h"

namespace cobrand {
namespace {

constexpr qsizetype kBase64LineLength = 76;

const char kUsage[] =
    "usage:\n"
    "  cobrand stamp --in <setup> --out <copy> --name <company> --id <id> [--url <web address>] [--logo <png>]\n"
    "  cobrand show <setup>\n";

// A value must read back exactly as given: XML 1.0 cannot carry most control
// characters, and a reader turns CR LF inside text into LF.
bool IsCarriable(const QString& value) {
  if (!value.isValidUtf16()) return false;
  for (const char32_t c : value.toUcs4())
    if ((c < 0x20 && c != '\t') || c == 0xFFFE || c == 0xFFFF) return false;
  return true;
}

bool SameFile(const QString& a, const QString& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a.toStdString(), b.toStdString(), ec);
  return !ec && same;
}

QString WrapBase64(const QByteArray& bytes) {
  const QString base64 = QString::fromLatin1(bytes.toBase64());
  QString wrapped = QStringLiteral("\r\n");
  for (qsizetype at = 0; at < base64.size(); at += kBase64LineLength)
    wrapped += base64.mid(at, kBase64LineLength) + QStringLiteral("\r\n");
  return wrapped;
}

int Stamp(const QStringList& args, QTextStream& out, QTextStream& err) {
  static const QStringList kKnown = {"--in", "--out", "--name", "--id", "--url", "--logo"};
  QMap<QString, QString> options;
  for (qsizetype i = 0; i < args.size(); i += 2) {
    const QString& key = args[i];
    if (!kKnown.contains(key)) {
      err << "cobrand: unknown option " << key << "\n" << kUsage;
      return kExitUsage;
    }
    if (i + 1 >= args.size()) {
      err << "cobrand: " << key << " needs a value\n";
      return kExitUsage;
    }
    if (options.contains(key)) {
      err << "cobrand: " << key << " given twice\n";
      return kExitUsage;
    }
    options.insert(key, args[i + 1]);
  }
  for (const char* required : {"--in", "--out", "--name", "--id"}) {
    if (options.value(required).isEmpty()) {
      err << "cobrand: " << required << " is required and must not be empty\n" << kUsage;
      return kExitUsage;
    }
  }

  const QString inPath = options.value("--in");
  const QString outPath = options.value("--out");
  const QString name = options.value("--name");
  const QString id = options.value("--id");
  const QString url = options.value("--url");
  const QString logoPath = options.value("--logo");

  const QByteArray marker = QByteArray::fromStdString(CobrandingMarker());
  for (const auto& [label, value] : {std::pair{"--name", name}, std::pair{"--id", id}, std::pair{"--url", url}}) {
    if (!IsCarriable(value)) {
      err << "cobrand: " << label << " holds a control character or an invalid character\n";
      return kExitUsage;
    }
    if (value.toUtf8().contains(marker)) {
      err << "cobrand: " << label << " must not contain the co-branding marker\n";
      return kExitUsage;
    }
  }

  QByteArray logo;
  if (!logoPath.isEmpty()) {
    QFile logoFile(logoPath);
    if (!logoFile.open(QIODevice::ReadOnly)) {
      err << "cobrand: cannot read the logo " << logoPath << ": " << logoFile.errorString() << "\n";
      return kExitFailed;
    }
    logo = logoFile.readAll();
    // The wizard falls back to its own logo when this does not decode; say so now.
    if (QImage::fromData(logo).isNull()) {
      err << "cobrand: the logo " << logoPath << " is not a picture\n";
      return kExitUsage;
    }
  }

  if (SameFile(inPath, outPath)) {
    err << "cobrand: --out names the input file; write the co-branded copy elsewhere\n";
    return kExitUsage;
  }
  QFile input(inPath);
  if (!QFileInfo(inPath).isFile() || !input.open(QIODevice::ReadOnly)) {
    err << "cobrand: cannot read the setup file " << inPath << "\n";
    return kExitFailed;
  }
  const QByteArray setup = input.readAll();

  const QByteArray body = BuildCobrandingXml(name, id, url, logo);
  // The values were checked one by one; this also catches a marker formed
  // across the markup around them.
  if (body.isEmpty() || body.contains(marker)) {
    err << "cobrand: the values cannot be written as a co-branding block\n";
    return kExitUsage;
  }

  TStamped stamped;
  try {
    stamped = StampSetupImage(setup.toStdString(), (marker + body + marker).toStdString());
  } catch (const ESetupImage& e) {
    err << "cobrand: the setup file " << inPath << " " << e.what() << "; nothing was written\n";
    return kExitRefused;
  }

  // Written beside the target and renamed over it once complete: a reseller
  // never finds a half-written setup under the name they asked for.
  QSaveFile output(outPath);
  if (!output.open(QIODevice::WriteOnly)) {
    err << "cobrand: cannot write " << outPath << ": " << output.errorString() << "\n";
    return kExitFailed;
  }
  output.write(stamped.Bytes.data(), static_cast<qint64>(stamped.Bytes.size()));
  if (!output.commit()) {
    err << "cobrand: cannot write " << outPath << ": " << output.errorString() << "\n";
    return kExitFailed;
  }
  // The copy must stay as runnable as the setup it came from.
  QFile::setPermissions(outPath, QFileInfo(inPath).permissions());

  if (stamped.ReplacedBlock)
    out << "note: " << inPath << " already carried a block; the copy carries the new one in its place\n";
  if (stamped.Kind == TSetupKind::SignedPe)
    out << "note: the block lies inside the signature's certificate table; the signature stays valid\n";
  out << "wrote " << outPath << " with a co-branding block of " << body.size() << " bytes\n";
  return kExitOk;
}

int Show(const QStringList& args, QTextStream& out, QTextStream& err) {
  if (args.size() != 1) {
    err << kUsage;
    return kExitUsage;
  }
  const QString path = args[0];
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    err << "cobrand: cannot read the setup file " << path << "\n";
    return kExitFailed;
  }
  file.close();

  TInstallerCobranding cobranding(path.toStdString());
  out << "co-branded: " << (cobranding.IsExist() ? "yes" : "no") << "\n";
  out << "company_name: " << QString::fromStdString(cobranding.CompanyName()) << "\n";
  out << "cobrand_id: " << QString::fromStdString(cobranding.CobranderId()) << "\n";
  out << "company_url: " << QString::fromStdString(cobranding.CompanyUrl()) << "\n";
  out << "about_logo: " << cobranding.AboutLogo().Size() << " bytes\n";
  return kExitOk;
}

}  // namespace

QByteArray BuildCobrandingXml(const QString& Name, const QString& Id, const QString& Url, const QByteArray& Logo) {
  QByteArray xml;
  QXmlStreamWriter writer(&xml);
  writer.writeStartDocument();
  writer.writeStartElement(QStringLiteral("cobranding"));
  const auto textElement = [&](const QString& element, const QString& value) {
    writer.writeCharacters(QStringLiteral("\r\n  "));
    writer.writeTextElement(element, value);
  };
  textElement(QStringLiteral("company_name"), Name);
  textElement(QStringLiteral("cobrand_id"), Id);
  if (!Url.isEmpty()) textElement(QStringLiteral("company_url"), Url);
  if (!Logo.isEmpty()) {
    writer.writeCharacters(QStringLiteral("\r\n  "));
    writer.writeStartElement(QStringLiteral("files"));
    writer.writeCharacters(QStringLiteral("\r\n    "));
    writer.writeTextElement(QStringLiteral("about_logo"), WrapBase64(Logo));
    writer.writeCharacters(QStringLiteral("\r\n  "));
    writer.writeEndElement();
  }
  writer.writeCharacters(QStringLiteral("\r\n"));
  writer.writeEndElement();
  writer.writeEndDocument();
  return writer.hasError() ? QByteArray() : xml;
}

int RunCobrand(const QStringList& args, QTextStream& out, QTextStream& err) {
  int code = kExitUsage;
  const QString command = args.isEmpty() ? QString() : args[0];
  if (command == QLatin1String("stamp")) {
    code = Stamp(args.mid(1), out, err);
  } else if (command == QLatin1String("show")) {
    code = Show(args.mid(1), out, err);
  } else if (args.size() == 1 && (command == QLatin1String("--help") || command == QLatin1String("-h"))) {
    // Asked for, the usage is the answer, not a complaint.
    out << kUsage;
    code = kExitOk;
  } else {
    err << kUsage;
  }
  out.flush();
  err.flush();
  return code;
}

}  // namespace cobrand
