#include "content/uMarkerStarts.h"

void NoteMarkerStarts(std::string_view ABytes, std::int64_t AOffset, const std::string& AMarker, std::int64_t& ALast,
                      std::int64_t& ABeforeLast) {
  // One byte on from each start, so that overlapping markers all count.
  for (std::size_t at = ABytes.find(AMarker); at != std::string_view::npos; at = ABytes.find(AMarker, at + 1)) {
    ABeforeLast = ALast;
    ALast = AOffset + static_cast<std::int64_t>(at);
  }
}

void TMarkerStarts::Take(const char* AData, std::size_t ACount) {
  const std::string_view piece(AData, ACount);
  const std::size_t keep = FMarker.size() - 1;
  // A marker whose first bytes ended the pieces before: it starts in the kept
  // bytes and runs into this piece. A marker starting in the piece itself
  // does not fit behind the kept bytes, so none is counted twice.
  const std::int64_t keptOffset = FOffset - static_cast<std::int64_t>(FKept.size());
  if (!FKept.empty())
    NoteMarkerStarts(FKept + std::string(piece.substr(0, keep)), keptOffset, FMarker, FLast, FBeforeLast);
  NoteMarkerStarts(piece, FOffset, FMarker, FLast, FBeforeLast);
  FOffset += static_cast<std::int64_t>(ACount);
  FKept = ACount >= keep ? std::string(piece.substr(ACount - keep)) : FKept + std::string(piece);
  if (FKept.size() > keep) FKept.erase(0, FKept.size() - keep);
}
