// The pictures the program carries: JPEG pictures as RCDATA resources, decoded once by the
// system's own decoder (WIC), and icons, loaded once per size.
#pragma once

#include <windows.h>

#include <vector>

#include "vcl/vcl.h"

namespace vcl::win32 {

struct DecodedPicture {
  HBITMAP bitmap = nullptr;  // 32 bpp top-down DIB section; null when the picture is unusable
  int width = 0, height = 0;  // pixels of the picture itself
};

// Decodes a JPEG (or any format WIC reads) held in memory. Needs COM on this thread. Returns a
// null bitmap when the data cannot be decoded; never throws.
DecodedPicture DecodePicture(const void* data, size_t size);

class Pictures {
 public:
  explicit Pictures(HINSTANCE module) : module_(module) {}
  ~Pictures();
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;

  static bool IsIcon(Picture p) { return p == Picture::kAppIcon || p == Picture::kInfoIcon; }
  // The decoded JPEG picture `p` (cached); a null bitmap when the resource is missing or bad.
  const DecodedPicture& Bitmap(Picture p);
  // Icon `p` at `size` × `size` pixels (cached); null when missing.
  HICON Icon(Picture p, int size);

 private:
  struct Decoded {
    bool tried = false;  // a failure is kept too: each picture is decoded once
    DecodedPicture picture;
  };
  struct LoadedIcon {
    Picture picture;
    int size;
    HICON icon;
  };
  HINSTANCE module_;
  // One slot per picture, never moved: Bitmap's reference stays good.
  Decoded bitmaps_[int(Picture::kInfoIcon) + 1];
  std::vector<LoadedIcon> icons_;  // each icon at the few sizes it is drawn
};

}  // namespace vcl::win32
