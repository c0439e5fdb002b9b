#include "content/uInstallerCobranding.h"

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>

#include "content/IXmlReader.h"
#include "content/uBase64.h"
#include "content/uMarkerStarts.h"
#include "content/uXmlDocument.h"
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

bool HoldsTwoMarkers(const std::string& ABytes) {
  std::int64_t last = -1;
  std::int64_t beforeLast = -1;
  NoteMarkerStarts(ABytes, 0, CobrandingMarker(), last, beforeLast);
  return beforeLast >= 0;
}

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

// The bytes between an opening marker's end and a closing marker's start;
// false when there are none (markers that overlap enclose nothing) or the
// stream cannot give them.
bool ReadBody(TStream& ASource, std::int64_t ABodyStart, std::int64_t AClosingStart, std::string& ABody) {
  if (ABodyStart < 0 || AClosingStart <= ABodyStart) return false;
  std::string body(static_cast<std::size_t>(AClosingStart - ABodyStart), '\0');
  if (ASource.Seek(ABodyStart, TSeekOrigin::soBeginning) != ABodyStart ||
      !ReadExactly(ASource, body.data(), body.size()))
    return false;
  ABody = std::move(body);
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
  std::string body;
  // A block at the end shows in the last read of the search: the kernel's
  // copy, then that read of the copy, is the faster way. In any other file
  // (no block, or one further back) the search reads far back, as a rule to
  // the start, so its markers are sought in the bytes as they pass into the
  // copy rather than in a second pass over the copy. Where every copy passes
  // through the program anyway, looking at the tail first only adds a read.
  std::string tail;
  if (KernelCopiesFiles() && ReadFileTail(AFileName, static_cast<std::size_t>(kPieceSize), tail) &&
      HoldsTwoMarkers(tail)) {
    if (!CopyFileInto(AFileName, copy.Stream())) return;
    if (FindCobrandingBlock(copy.Stream(), body)) ParseCobrandingXml(body);
    return;
  }
  const std::string marker = CobrandingMarker();
  TMarkerStarts starts(marker);
  if (!CopyFileInto(AFileName, copy.Stream(),
                    [&starts](const char* AData, std::size_t ACount) { starts.Take(AData, ACount); }))
    return;
  const std::int64_t bodyStart =
      starts.BeforeLast() < 0 ? -1 : starts.BeforeLast() + static_cast<std::int64_t>(marker.size());
  if (ReadBody(copy.Stream(), bodyStart, starts.Last(), body)) ParseCobrandingXml(body);
}

bool TInstallerCobranding::FindCobrandingBlock(TStream& ASource, std::string& ABody) {
  const std::string marker = CobrandingMarker();
  const auto markerSize = static_cast<std::int64_t>(marker.size());
  const std::int64_t fileSize = ASource.Size();
  std::int64_t closingStart = -1;
  std::int64_t bodyStart = -1;
  std::string piece;

  // Backwards, a piece of windows per read: the block sits at the end of a
  // large file. The last two starts in a piece are the same that a walk
  // through its single windows, checking every "@", would meet first.
  for (std::int64_t pieceEnd = fileSize; bodyStart < 0 && pieceEnd > 0; pieceEnd -= kPieceSize) {
    const std::int64_t pieceBegin = std::max<std::int64_t>(0, pieceEnd - kPieceSize);
    // A marker that begins in this piece may run into the next one, so no
    // marker is counted twice: a whole one in the piece starts before its end.
    const std::int64_t readEnd = std::min(fileSize, pieceEnd + markerSize - 1);
    piece.resize(static_cast<std::size_t>(readEnd - pieceBegin));
    if (ASource.Seek(pieceBegin, TSeekOrigin::soBeginning) != pieceBegin ||
        !ReadExactly(ASource, piece.data(), piece.size()))
      return false;

    std::int64_t last = -1;
    std::int64_t beforeLast = -1;
    NoteMarkerStarts(piece, pieceBegin, marker, last, beforeLast);
    if (closingStart < 0) {
      closingStart = last;
      if (beforeLast >= 0) bodyStart = beforeLast + markerSize;
    } else if (last >= 0) {
      bodyStart = last + markerSize;
    }
  }
  return ReadBody(ASource, bodyStart, closingStart, ABody);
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
  // Decoded here, not by the engine, so that the same bytes give the same
  // block on every edition; an encoding we cannot decode gives none.
  std::string document;
  if (!NormaliseXmlDocument(ABody, document)) return;
  // A document that is not well-formed anywhere sets nothing, not even the
  // fields in front of the fault.
  if (!factory.IsWellFormed(document)) return;

  const std::unique_ptr<IXmlReader> xml = factory.CreateReader(document);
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

namespace {

std::mutex gSingleLock;
// Valid once the read has been started or asked for. Destroyed at exit, it
// waits for a read still running, whose temporary copy would be left behind.
std::shared_future<TInstallerCobranding*> gSingle;

// Runs once, on whichever thread reads first. The co-branding is kept until
// the process ends, also after the future that handed it out is gone at exit.
TInstallerCobranding* ReadSingle() {
  static TInstallerCobranding* const instance = new TInstallerCobranding();
  return instance;
}

}  // namespace

void StartReadingInstallerCobranding() {
  const std::lock_guard lock(gSingleLock);
  if (gSingle.valid()) return;
  try {
    gSingle = std::async(std::launch::async, &ReadSingle).share();
  } catch (const std::system_error&) {
    // No thread to spare: the first GetInstallerCobranding reads it instead.
  }
}

TInstallerCobranding* GetInstallerCobranding() {
  std::shared_future<TInstallerCobranding*> single;
  {
    const std::lock_guard lock(gSingleLock);
    if (!gSingle.valid()) gSingle = std::async(std::launch::deferred, &ReadSingle).share();
    single = gSingle;
  }
  return single.get();
}
