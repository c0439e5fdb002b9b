#include "content/uInstallerCobranding.h"

#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>

#include "platform/TempFiles.h"
#include "platform/posix/FileCopy.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/PosixFiles.h"

namespace {

// The one copy of the marker in the program. Read through a volatile object so
// the compiler can neither fold it into the code nor leave a constant copy in
// the debug information: a second copy would be found by the search below.
const volatile char kMarker[] = "@CobrandingCheckPoint@";

constexpr qint64 kWindowSize = 1024;
// The windows are read many at a time, from the end, so that a file without a
// block (read to its start) costs a few large reads rather than a seek and a
// read per window. Pieces end on window borders.
constexpr qint64 kPieceSize = TInstallerCobranding::SearchReadSize;
static_assert(kPieceSize % kWindowSize == 0);

// The running image itself, even when the file it started from was renamed.
const QString kOwnExecutable = QStringLiteral("/proc/self/exe");

class TTempFileRemover {
 public:
  explicit TTempFileRemover(std::string path) : FPath(std::move(path)) {}
  ~TTempFileRemover() { DeleteFileIfExists(FPath); }
  TTempFileRemover(const TTempFileRemover&) = delete;
  TTempFileRemover& operator=(const TTempFileRemover&) = delete;

 private:
  std::string FPath;
};

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
}

// The element's text, or a null string with the reader in error when the
// element holds other elements.
QString ReadTextValue(QXmlStreamReader& xml) {
  QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
  if (xml.hasError()) return QString();
  return text.isNull() ? QStringLiteral("") : text;
}

}  // namespace

QByteArray CobrandingMarker() {
  QByteArray marker(sizeof kMarker - 1, '\0');
  for (std::size_t i = 0; i + 1 < sizeof kMarker; ++i) marker[static_cast<qsizetype>(i)] = kMarker[i];
  return marker;
}

TInstallerCobranding::TInstallerCobranding(const QString& AFileName) : FAboutLogo(&FAboutLogoBytes) {
  FAboutLogo.open(QIODevice::ReadWrite);
  try {
    ReadBlockOf(AFileName.isEmpty() ? kOwnExecutable : AFileName);
  } catch (...) {
    // An optional input: whatever went wrong, the wizard goes on unbranded.
  }
}

TInstallerCobranding::TInstallerCobranding(TEmpty) : FAboutLogo(&FAboutLogoBytes) {
  FAboutLogo.open(QIODevice::ReadWrite);
}

void TInstallerCobranding::ReadBlockOf(const QString& AFileName) {
  // Read from a copy, as the running file itself may be locked on other
  // systems. The copy is written and read through the descriptor its
  // exclusive creation returned: opened again by name, it could have been
  // swapped for a link in the meantime.
  std::string copyPath;
  TFileDescriptor descriptor(OpenUniqueTempFile("ins", ".tmp", copyPath, TempDirectory()));
  const TTempFileRemover remover(copyPath);
  if (!CopyFileToDescriptor(AFileName.toStdString(), descriptor.Get())) return;

  QFile copy;
  if (!copy.open(descriptor.Get(), QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) return;
  descriptor.Release();
  QByteArray body;
  if (FindCobrandingBlock(copy, body)) ParseCobrandingXml(body);
}

bool TInstallerCobranding::FindCobrandingBlock(QIODevice& ASource, QByteArray& ABody) {
  const QByteArray marker = CobrandingMarker();
  const qint64 markerSize = marker.size();
  const qint64 fileSize = ASource.size();
  qint64 closingStart = -1;
  qint64 bodyStart = -1;
  QByteArray piece;

  // Backwards, window by window (a piece of them per read): the block sits at
  // the end of a large file. Every "@" is checked against the whole marker,
  // last byte first, exactly as a walk through single windows would.
  for (qint64 pieceEnd = fileSize; bodyStart < 0 && pieceEnd > 0; pieceEnd -= kPieceSize) {
    const qint64 pieceBegin = std::max<qint64>(0, pieceEnd - kPieceSize);
    // A marker that begins in this piece may run into the next one.
    const qint64 readEnd = std::min(fileSize, pieceEnd + markerSize - 1);
    piece.resize(readEnd - pieceBegin);
    if (!ASource.seek(pieceBegin) || ASource.read(piece.data(), piece.size()) != piece.size()) return false;

    const char* bytes = piece.constData();
    for (qint64 end = pieceEnd - pieceBegin; end > 0;) {
      const char* at = static_cast<const char*>(::memrchr(bytes, '@', static_cast<std::size_t>(end)));
      if (!at) break;
      const qint64 local = at - bytes;
      end = local;
      if (local + markerSize > piece.size() ||
          std::memcmp(at, marker.constData(), static_cast<std::size_t>(markerSize)) != 0)
        continue;
      if (closingStart < 0) {
        closingStart = pieceBegin + local;
      } else {
        bodyStart = pieceBegin + local + markerSize;
        break;
      }
    }
  }

  // Two overlapping markers enclose nothing.
  if (bodyStart < 0 || closingStart <= bodyStart) return false;
  if (!ASource.seek(bodyStart)) return false;
  ABody = ASource.read(closingStart - bodyStart);
  return ABody.size() == closingStart - bodyStart;
}

void TInstallerCobranding::ParseCobrandingXml(const QByteArray& ABody) {
  // A document that is not well-formed anywhere sets nothing, not even the
  // fields in front of the fault.
  {
    QXmlStreamReader check(ABody);
    while (!check.atEnd()) check.readNext();
    if (check.hasError()) return;
  }

  QXmlStreamReader xml(ABody);
  if (!xml.readNextStartElement() || xml.qualifiedName() != QLatin1String("cobranding")) return;

  while (xml.readNextStartElement()) {
    const QStringView name = xml.qualifiedName();
    QString* field = nullptr;
    if (name == QLatin1String("company_name"))
      field = &FCompanyName;
    else if (name == QLatin1String("cobrand_id"))
      field = &FCobranderId;
    else if (name == QLatin1String("company_url"))
      field = &FCompanyUrl;

    if (field) {
      const QString value = ReadTextValue(xml);
      if (xml.hasError()) return;
      *field = value;
    } else if (name == QLatin1String("files")) {
      while (xml.readNextStartElement()) {
        if (xml.qualifiedName() != QLatin1String("about_logo")) {
          xml.skipCurrentElement();
          continue;
        }
        const QString base64 = ReadTextValue(xml);
        if (xml.hasError()) return;
        DecodeBase64ToStream(base64, FAboutLogo);
      }
      if (xml.hasError()) return;
    } else {
      xml.skipCurrentElement();
    }
  }
}

void TInstallerCobranding::DecodeBase64ToStream(const QString& ABase64, QBuffer& ADestination) {
  QByteArray alphabetOnly;
  alphabetOnly.reserve(ABase64.size());
  for (const QChar c : ABase64)
    if (c.unicode() < 0x80 && IsBase64Char(static_cast<char>(c.unicode())))
      alphabetOnly.append(static_cast<char>(c.unicode()));

  // A second logo in one block replaces the first rather than overwriting part of it.
  const QByteArray decoded = QByteArray::fromBase64(alphabetOnly);
  ADestination.close();
  ADestination.buffer() = decoded;
  ADestination.open(QIODevice::ReadWrite);
  ADestination.seek(0);
}

TInstallerCobranding* GetInstallerCobranding() {
  // Read once and kept until the process ends.
  static TInstallerCobranding* const instance = new TInstallerCobranding();
  return instance;
}
