/*
 * Loads pictures from the module's resources and keeps them as GDI handles until the Pictures
 * object is destroyed. Bitmap passes the resource's bytes to DecodePicture, which runs them
 * through WIC into a DIB section; Icon leaves loading and scaling to LoadImageW. Failures are
 * remembered as well as successes, so a bad resource is not tried at every paint. Callers borrow
 * the handles and must not delete them.
 */
#include "vcl/win32/pictures.h"

#include <wincodec.h>

#include "res/resource_ids.h"

namespace vcl::win32 {

namespace {

// Releases its interface at the end of the scope, which covers the early returns in DecodePicture.
// Taking the address does not release a pointer already held, so each one is filled only once.
template <class T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

int ResourceId(Picture p) {
  switch (p) {
    case Picture::kAppIcon: return IDI_APPICON;
    case Picture::kInfoIcon: return IDI_INFO;
    case Picture::kBanner: return IDJ_BANNER;
    case Picture::kLogo: return IDJ_LOGO;
    case Picture::kSide: return IDJ_SIDE;
    case Picture::kBackdrop: return IDJ_BACKDROP;
    case Picture::kNone: break;
  }
  return 0;
}

}  // namespace

DecodedPicture DecodePicture(const void* data, size_t size) {
  DecodedPicture out;
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&factory)))) {
    return out;
  }
  ComPtr<IWICStream> stream;
  // The stream reads the caller's memory without copying it. That memory must last until the
  // pixels are copied out below; nothing returned refers to it.
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)),
                                          DWORD(size)))) {
    return out;
  }
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand,
                                              &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
    return out;
  }
  UINT w = 0, h = 0;
  // The size limit also keeps the byte count below in range: 16384 * 4 * 16384 is 2^30, which fits
  // a UINT.
  if (FAILED(converter->GetSize(&w, &h)) || w == 0 || h == 0 || w > 16384 || h > 16384) return out;
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = LONG(w);
  bi.bmiHeader.biHeight = -LONG(h);  // top-down, as WIC hands the rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp) return out;
  // At four bytes a pixel each row is already a multiple of four bytes, so `w * 4` matches the
  // DIB's own row length with no padding.
  if (FAILED(converter->CopyPixels(nullptr, w * 4, w * 4 * h, static_cast<BYTE*>(bits)))) {
    DeleteObject(bmp);
    return out;
  }
  out.bitmap = bmp;
  out.width = int(w);
  out.height = int(h);
  return out;
}

Pictures::~Pictures() {
  for (auto& d : bitmaps_) {
    if (d.picture.bitmap) DeleteObject(d.picture.bitmap);
  }
  for (auto& loaded : icons_) {
    if (loaded.icon) DestroyIcon(loaded.icon);
  }
}

const DecodedPicture& Pictures::Bitmap(Picture p) {
  // The picture's value is the index, so it must not exceed kInfoIcon, the last slot of the array.
  Decoded& d = bitmaps_[int(p)];
  if (d.tried) return d.picture;
  d.tried = true;
  if (HRSRC res = FindResourceW(module_, MAKEINTRESOURCEW(ResourceId(p)), MAKEINTRESOURCEW(10))) {
    HGLOBAL h = LoadResource(module_, res);
    const void* data = h ? LockResource(h) : nullptr;
    if (data) d.picture = DecodePicture(data, SizeofResource(module_, res));
  }
  return d.picture;
}

HICON Pictures::Icon(Picture p, int size) {
  for (auto& loaded : icons_) {
    if (loaded.picture == p && loaded.size == size) return loaded.icon;
  }
  HICON icon = static_cast<HICON>(
      LoadImageW(module_, MAKEINTRESOURCEW(ResourceId(p)), IMAGE_ICON, size, size, 0));
  // A null icon is stored too, which is why the destructor tests for it. The icon is loaded
  // without LR_SHARED, so this cache has to destroy it.
  icons_.push_back(LoadedIcon{p, size, icon});
  return icon;
}

}  // namespace vcl::win32
