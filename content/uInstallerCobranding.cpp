#include "content/uInstallerCobranding.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "content/IXmlReader.h"
#include "content/uBase64.h"
#include "platform/FileCopy.h"
#include "platform/FileStream.h"
#include "platform/TempFiles.h"

namespace {

// The one copy of the marker in the program. Read through a volatile object so
// the compiler can neither fold it into the code nor leave a constant copy in
// the debug information: a second copy would be found by the search below.
const volatile char kMarker[] = "@CobrandingCheckPoint@";

constexpr std::int64_t kWindowSize = 1024;
// The windows are read many at a time, from the end, so that a file without a
// block (read to its start) costs a few large reads rather than a seek and a
// read per window. Pieces end on window borders.
constexpr std::int64_t kPieceSize = TInstallerCobranding::SearchReadSize;
static_assert(kPieceSize % kWindowSize == 0);

// The copy is removed once its stream is closed: Windows deletes no open file.
class TTempCopy {
 public:
  TTempCopy() : FStream(CreateUniqueTempStream("ins", ".tmp")), FPath(FStream->Path()) {}
  ~TTempCopy() {
    FStream.reset();
    DeleteFileIfExists(FPath);
  }
  TTempCopy(const TTempCopy&) = delete;
  TTempCopy& operator=(const TTempCopy&) = delete;
  TFileStream& Stream() { return *FStream; }

 private:
  std::unique_ptr<TFileStream> FStream;
  std::string FPath;
};

// Exactly ACount bytes from the stream's position, or false.
bool ReadExactly(TStream& ASource, char* ABuffer, std::size_t ACount) {
  while (ACount > 0) {
    const std::size_t got = ASource.Read(ABuffer, ACount);
    if (got == 0) return false;
    ABuffer += got;
    ACount -= got;
  }
  return true;
}

}  // namespace

std::string CobrandingMarker() {
  std::string marker(sizeof kMarker - 1, '\0');
  for (std::size_t i = 0; i + 1 < sizeof kMarker; ++i) marker[i] = kMarker[i];
  return marker;
}

TInstallerCobranding::TInstallerCobranding(const std::string& AFileName) {
  try {
    ReadBlockOf(AFileName.empty() ? OwnExecutablePath() : AFileName);
  } catch (...) {
    // An optional input: whatever went wrong, the wizard goes on unbranded.
  }
}

void TInstallerCobranding::ReadBlockOf(const std::string& AFileName) {
  // Read from a copy, as the running file itself may be locked. The copy is
  // written and read through the handle its exclusive creation returned:
  // opened again by name, it could have been swapped for a link meanwhile.
  TTempCopy copy;
  if (!CopyFileInto(AFileName, copy.Stream())) return;
  std::string body;
  if (FindCobrandingBlock(copy.Stream(), body)) ParseCobrandingXml(body);
}

bool TInstallerCobranding::FindCobrandingBlock(TStream& ASource, std::string& ABody) {
  const std::string marker = CobrandingMarker();
  const auto markerSize = static_cast<std::int64_t>(marker.size());
  const std::int64_t fileSize = ASource.Size();
  std::int64_t closingStart = -1;
  std::int64_t bodyStart = -1;
  std::string piece;

  // Backwards, a piece of windows per read: the block sits at the end of a
  // large file. Within a piece the marker is searched forwards, one start
  // after another, so overlapping markers are all seen; the last two starts
  // are the same that a walk through single windows, checking every "@",
  // would meet first.
  for (std::int64_t pieceEnd = fileSize; bodyStart < 0 && pieceEnd > 0; pieceEnd -= kPieceSize) {
    const std::int64_t pieceBegin = std::max<std::int64_t>(0, pieceEnd - kPieceSize);
    // A marker that begins in this piece may run into the next one.
    const std::int64_t readEnd = std::min(fileSize, pieceEnd + markerSize - 1);
    piece.resize(static_cast<std::size_t>(readEnd - pieceBegin));
    if (ASource.Seek(pieceBegin, TSeekOrigin::soBeginning) != pieceBegin ||
        !ReadExactly(ASource, piece.data(), piece.size()))
      return false;

    // A whole marker in the piece starts before the piece's end: none is
    // counted twice.
    const std::string_view bytes = piece;
    std::int64_t last = -1;
    std::int64_t beforeLast = -1;
    for (std::size_t at = bytes.find(marker); at != std::string_view::npos; at = bytes.find(marker, at + 1)) {
      beforeLast = last;
      last = pieceBegin + static_cast<std::int64_t>(at);
    }
    if (closingStart < 0) {
      closingStart = last;
      if (beforeLast >= 0) bodyStart = beforeLast + markerSize;
    } else if (last >= 0) {
      bodyStart = last + markerSize;
    }
  }

  // Two overlapping markers enclose nothing.
  if (bodyStart < 0 || closingStart <= bodyStart) return false;
  std::string body(static_cast<std::size_t>(closingStart - bodyStart), '\0');
  if (ASource.Seek(bodyStart, TSeekOrigin::soBeginning) != bodyStart || !ReadExactly(ASource, body.data(), body.size()))
    return false;
  ABody = std::move(body);
  return true;
}

void TInstallerCobranding::ParseCobrandingXml(const std::string& ABody) {
  try {
    ReadFields(ABody);
  } catch (...) {
    // No reader installed, or one that failed: the block yields what it gave.
  }
}

void TInstallerCobranding::ReadFields(const std::string& ABody) {
  IXmlReaderFactory& factory = XmlReaderFactory();
  // A document that is not well-formed anywhere sets nothing, not even the
  // fields in front of the fault.
  if (!factory.IsWellFormed(ABody)) return;

  const std::unique_ptr<IXmlReader> xml = factory.CreateReader(ABody);
  if (!xml->ReadNextStartElement() || xml->Name() != "cobranding") return;

  while (xml->ReadNextStartElement()) {
    const std::string name = xml->Name();
    std::string* field = nullptr;
    if (name == "company_name")
      field = &FCompanyName;
    else if (name == "cobrand_id")
      field = &FCobranderId;
    else if (name == "company_url")
      field = &FCompanyUrl;

    if (field) {
      std::string value;
      if (!xml->ReadElementText(value)) return;
      *field = std::move(value);
    } else if (name == "files") {
      while (xml->ReadNextStartElement()) {
        if (xml->Name() != "about_logo") {
          xml->SkipCurrentElement();
          continue;
        }
        std::string base64;
        if (!xml->ReadElementText(base64)) return;
        DecodeBase64ToStream(base64, FAboutLogo);
      }
      if (xml->HasError()) return;
    } else {
      xml->SkipCurrentElement();
    }
  }
}

void TInstallerCobranding::DecodeBase64ToStream(const std::string& ABase64, TMemoryStream& ADestination) {
  // A second logo in one block replaces the first rather than overwriting part of it.
  ADestination.Clear();
  ADestination.Write(DecodeBase64(ABase64));
  ADestination.Seek(0, TSeekOrigin::soBeginning);
}

TInstallerCobranding* GetInstallerCobranding() {
  // Read once and kept until the process ends.
  static TInstallerCobranding* const instance = new TInstallerCobranding();
  return instance;
}
