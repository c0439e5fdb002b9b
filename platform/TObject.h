// Common polymorphic root, so that a progress report's Sender can be asked what
// it is (a request or a downloader) without the two knowing each other.
#pragma once

class TObject {
 public:
  virtual ~TObject() = default;
};
