// The co-branding block: the search over a whole setup file and the reading of
// its XML body and Base64 logo. The first byte says what the rest is.
//  even: a setup file as found. The block found must be exactly the bytes
//        between the last two markers, and on no block the body is untouched;
//        the marker starts noted from the file in pieces must be those two.
//        With the first byte 2 modulo 4 the file goes on in bytes no marker
//        holds, so that the border between the search's last two reads falls
//        (first byte / 4) bytes before the end of the input: files of a few
//        kilobytes never reach a second read otherwise.
//  odd:  what a reseller hands the co-branding tool (NUL-separated: the setup
//        file, name, id, address, logo). Whatever the tool accepts and appends
//        must read back as the very same values.
#include <algorithm>

#include "content/IXmlReader.h"
#include "content/uInstallerCobranding.h"
#include "content/uMarkerStarts.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Stream.h"
#include "tools/cobrand/CobrandTool.h"

namespace {

QByteArray BodyBetweenLastTwoMarkers(const QByteArray& file, bool& found) {
  const QByteArray marker = QByteArray::fromStdString(CobrandingMarker());
  const qsizetype closing = file.lastIndexOf(marker);
  // A negative start would count from the end.
  const qsizetype opening = closing > 0 ? file.lastIndexOf(marker, closing - 1) : -1;
  const qsizetype bodyStart = opening + marker.size();
  found = opening >= 0 && bodyStart < closing;
  return found ? file.mid(bodyStart, closing - bodyStart) : QByteArray();
}

QByteArray Search(const QByteArray& file, bool& found) {
  TMemoryStream source(file.toStdString());
  std::string body = "untouched";
  found = TInstallerCobranding::FindCobrandingBlock(source, body);
  if (!found) FUZZ_CHECK(body == "untouched");
  return QByteArray::fromStdString(body);
}

// The edition's reader, installed once for every input.
void InstallReader() {
  static const bool installed = (SetXmlReaderFactory(&NativeXmlReaderFactory()), true);
  (void)installed;
}

// The starts noted as the file passes by in pieces, as while it is copied,
// are the last two that the whole file shows, however it is cut.
void CheckStartsInPieces(const QByteArray& file) {
  const QByteArray marker = QByteArray::fromStdString(CobrandingMarker());
  const qsizetype last = file.lastIndexOf(marker);
  const qsizetype beforeLast = last > 0 ? file.lastIndexOf(marker, last - 1) : -1;
  const qsizetype pieceSize = 1 + file.size() % 53;
  TMarkerStarts starts(marker.toStdString());
  for (qsizetype at = 0; at < file.size(); at += pieceSize)
    starts.Take(file.constData() + at, static_cast<std::size_t>(std::min(pieceSize, file.size() - at)));
  FUZZ_CHECK(starts.Last() == last);
  FUZZ_CHECK(starts.BeforeLast() == beforeLast);
}

void CheckSetupFile(const QByteArray& file) {
  CheckStartsInPieces(file);
  bool expected = false;
  const QByteArray expectedBody = BodyBetweenLastTwoMarkers(file, expected);
  bool found = false;
  const QByteArray body = Search(file, found);
  FUZZ_CHECK(found == expected);
  if (!found) return;
  FUZZ_CHECK(body == expectedBody);

  TInstallerCobranding cobranding{TInstallerCobranding::TEmpty{}};
  cobranding.ParseCobrandingXml(body.toStdString());
  // Whoever shows the logo reads it from the start.
  FUZZ_CHECK(cobranding.AboutLogo().Position() == 0);
}

// The values XML 1.0 can carry so that a reader gives them back unchanged.
bool IsCarriable(const QString& value) {
  for (const char32_t c : value.toUcs4())
    if ((c < 0x20 && c != '\t') || c == 0xFFFE || c == 0xFFFF) return false;
  return true;
}

void CheckToolRoundTrip(const QByteArray& input) {
  const QList<QByteArray> fields = SplitFields(input, 5);
  const QString name = QString::fromUtf8(fields[1]);
  const QString id = QString::fromUtf8(fields[2]);
  const QString url = QString::fromUtf8(fields[3]);
  const QByteArray& logo = fields[4];
  const QByteArray marker = QByteArray::fromStdString(CobrandingMarker());
  for (const QString& value : {name, id, url})
    if (!IsCarriable(value) || value.toUtf8().contains(marker)) return;
  const QByteArray body = QByteArray::fromStdString(
      cobrand::BuildCobrandingXml(name.toStdString(), id.toStdString(), url.toStdString(), logo.toStdString()));
  if (body.isEmpty() || body.contains(marker)) return;

  bool found = false;
  FUZZ_CHECK(Search(fields[0] + marker + body + marker, found) == body);
  FUZZ_CHECK(found);
  TInstallerCobranding cobranding{TInstallerCobranding::TEmpty{}};
  cobranding.ParseCobrandingXml(body.toStdString());
  FUZZ_CHECK(cobranding.CompanyName() == name.toStdString());
  FUZZ_CHECK(cobranding.CobranderId() == id.toStdString());
  FUZZ_CHECK(cobranding.CompanyUrl() == url.toStdString());
  FUZZ_CHECK(cobranding.AboutLogo().Bytes() == logo.toStdString());
  FUZZ_CHECK(cobranding.AboutLogo().Position() == 0);
}

QByteArray WithReadBorderAt(QByteArray file, qsizetype fromEnd) {
  const qsizetype border = std::max<qsizetype>(0, file.size() - fromEnd);
  file.resize(border + TInstallerCobranding::SearchReadSize, '\0');
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  InstallReader();
  const QByteArray rest = InputBytes(data + 1, size - 1);
  if (data[0] % 4 == 2)
    CheckSetupFile(WithReadBorderAt(rest, data[0] / 4));
  else if (data[0] % 2 == 0)
    CheckSetupFile(rest);
  else
    CheckToolRoundTrip(rest);
  return 0;
}
