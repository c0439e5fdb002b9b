// Where a marker starts in a file that is handed over piece by piece from its
// start, however the file is cut into pieces: the last two starts, as the
// co-branding block needs them. Overlapping markers count. Not shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TMarkerStarts {
 public:
  explicit TMarkerStarts(std::string AMarker) : FMarker(std::move(AMarker)) {}

  // The next piece of the file.
  void Take(const char* AData, std::size_t ACount);

  // Offsets in the file; -1 while there is none.
  std::int64_t Last() const { return FLast; }
  std::int64_t BeforeLast() const { return FBeforeLast; }

 private:
  const std::string FMarker;
  // The file's last bytes, fewer than a marker: a marker may start there.
  std::string FKept;
  std::int64_t FOffset = 0;
  std::int64_t FLast = -1;
  std::int64_t FBeforeLast = -1;
};

// Notes the starts of AMarker in ABytes, which begin at AOffset of the file,
// in file order: ALast becomes the last start, ABeforeLast the one before it
// (both stay when there is none).
void NoteMarkerStarts(std::string_view ABytes, std::int64_t AOffset, const std::string& AMarker, std::int64_t& ALast,
                      std::int64_t& ABeforeLast);
