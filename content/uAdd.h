// One cached online ad: its click-through address, its view counter's address
// and its banner picture file exactly as downloaded. Main thread only once it
// is in the downloader's list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Picture.h"

class TAdd {
 public:
  TAdd() = default;
  TAdd(const TAdd&) = delete;
  TAdd& operator=(const TAdd&) = delete;

  const std::string& Url() const { return FUrl; }
  void SetUrl(std::string value) { FUrl = std::move(value); }
  const std::string& ViewDummyImgUrl() const { return FViewDummyImgUrl; }
  void SetViewDummyImgUrl(std::string value) { FViewDummyImgUrl = std::move(value); }
  // The banner picture file's bytes, exactly as downloaded (not checked: a
  // file that is no picture is still an ad until the rotation fails to show it).
  const std::string& PictureData() const { return FPictureData; }
  void SetPictureData(std::string bytes) { FPictureData = std::move(bytes); }
  // The bytes decoded as a PNG picture by the installed decoder; raises
  // EInvalidGraphic when they hold none.
  TPictureRef Picture() const { return PictureDecoder().DecodePng(FPictureData); }

 private:
  std::string FPictureData;
  std::string FUrl;
  std::string FViewDummyImgUrl;
};

// Owning list of ads; clearing it frees them.
using TAddList = std::vector<std::unique_ptr<TAdd>>;
