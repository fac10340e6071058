/*
 * Keeps DirectDraw surfaces in ordinary memory and shows the primary in a host window. create()
 * turns a description into a surface plus its chain of back buffers or mip levels, each surface
 * owning the next through attached_. Pixels are written through Lock/Unlock, GetDC/ReleaseDC, Blt,
 * Flip or Load, which then bump a change count, and when the primary was written, present() sends
 * it to the window. textureImage() uses those counts to decide whether its decoded texels are
 * still good. Surfaces share a DisplayContext, which holds the display mode, the video memory
 * budget and the list used to mark them lost together.
 */
#include "platform/ddraw/surface.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/ddraw/gdi.h"
#include "platform/ddraw/hostwindow.h"
#include "platform/ddraw/palette.h"
#include "platform/ddraw/presentframe.h"
#include "platform/ddraw/rasterbands.h"
#include "platform/ddraw/surfacefill.h"
#include "platform/ddraw/textureimage.h"

namespace lv::dd {

namespace {

// With both sides held to this limit before allocate() runs, the pitch fits easily in its 32-bit
// field, and the byte count, worked out in 64 bits, cannot wrap before it is compared with
// kMaxBytes.
constexpr uint32_t kMaxSide = 32768;
constexpr uint64_t kMaxBytes = 1ull << 30;

// Maps texture handles to surfaces without owning them. GetHandle() adds an entry and the
// destructor removes it, so a handle that outlives its surface is simply not found.
std::map<D3DTEXTUREHANDLE, SurfaceImpl*>& textureHandles() {
  static std::map<D3DTEXTUREHANDLE, SurfaceImpl*> handles;
  return handles;
}

bool validRect(const RECT& r) { return r.left < r.right && r.top < r.bottom; }

// When the rectangles do not overlap the result is inverted, not empty: {0,0,10,10} and
// {20,0,30,10} give {20,0,10,10}. Test it with validRect() before taking a width from it.
RECT intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Counts the levels down to 1x1, the top one included. The shorter side stays at 1 while the
// longer goes on halving: 256x64 passes through 4x1 and 2x1 and gives 9 levels.
uint32_t mipLevelCount(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(width / 2, 1u);
    height = std::max(height / 2, 1u);
    ++levels;
  }
  return levels;
}

}  // namespace

bool DisplayContext::exclusive() const { return (cooperativeFlags & DDSCL_EXCLUSIVE) != 0; }
// The cast comes before the shift so that 4096 MB or more does not overflow 32 bits. The figure is
// read afresh on each call, so the budget follows the current settings.
uint64_t DisplayContext::videoMemoryTotal() const { return static_cast<uint64_t>(deviceFaults().videoMemoryMB) << 20; }
// Only sets flags: pixel memory stays allocated and stays counted in videoMemoryUsed. Each surface
// remains lost until Restore() clears it.
void DisplayContext::loseAllSurfaces() {
  // A managed texture is Direct3D's to keep: its owner never sees it lost.
  for (SurfaceImpl* s : surfaces)
    if (!s->managedTexture()) s->markLost();
}

SurfaceImpl::SurfaceImpl(const std::shared_ptr<DisplayContext>& context, PixelKind kind, uint32_t width,
                         uint32_t height, DWORD caps, DWORD caps2)
    : context_(context), kind_(kind), width_(width), height_(height), caps_(caps), caps2_(caps2) {
  // The context keeps a bare pointer, which the destructor must take out again, or
  // loseAllSurfaces() would write to a freed surface.
  context_->surfaces.push_back(this);
}

SurfaceImpl::~SurfaceImpl() {
  destroySurfaceDC(dc_);
  if (handle_) textureHandles().erase(handle_);
  // Only what allocate() really added is given back. A surface refused for lack of budget, or one
  // in system memory, never raised the total.
  if (countedInVideoMemory_) context_->videoMemoryUsed -= memoryBytes_;
  std::erase(context_->surfaces, this);
}

HRESULT SurfaceImpl::allocate() {
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 2 bytes take 10, and (10 + 3) & ~3 gives
  // 12. Code that walks the rows must step by pitch_, not by width times pixel size.
  const uint64_t pitch = (static_cast<uint64_t>(width_) * bytesPerPixel(kind_) + 3) & ~3ull;
  const uint64_t bytes = pitch * height_;
  if (bytes > kMaxBytes) return DDERR_OUTOFMEMORY;
  if (caps_ & DDSCAPS_VIDEOMEMORY) {
    if (context_->videoMemoryUsed + bytes > context_->videoMemoryTotal()) return DDERR_OUTOFVIDEOMEMORY;
    // The budget is charged before the memory is obtained. If the allocation below fails,
    // countedInVideoMemory_ and memoryBytes_ are already set, so destroying the surface returns
    // the charge.
    context_->videoMemoryUsed += bytes;
    countedInVideoMemory_ = true;
  }
  pitch_ = static_cast<int32_t>(pitch);
  memoryBytes_ = bytes;
  // The trailing () clears the block, so a new surface starts as all zero bytes. nothrow turns a
  // failed allocation into an error code instead of an exception.
  memory_.reset(new (std::nothrow) uint8_t[bytes]());
  return memory_ ? DD_OK : DDERR_OUTOFMEMORY;
}

// Works in three stages: settle caps, size and pixel format, allocate the top surface, then
// allocate the chain behind it. *surface stays null until everything has succeeded; on an earlier
// return the ComPtr drops the top surface and with it the part of the chain already attached.
HRESULT SurfaceImpl::create(const std::shared_ptr<DisplayContext>& context, const DDSURFACEDESC2& desc,
                            SurfaceImpl** surface) {
  *surface = nullptr;
  DWORD caps = (desc.dwFlags & DDSD_CAPS) ? desc.ddsCaps.dwCaps : 0;
  DWORD caps2 = (desc.dwFlags & DDSD_CAPS) ? desc.ddsCaps.dwCaps2 : 0;
  if ((caps & DDSCAPS_SYSTEMMEMORY) && (caps & DDSCAPS_VIDEOMEMORY)) return DDERR_INVALIDCAPS;
  // Anything not explicitly asked for in system memory becomes local video memory, and so counts
  // against the budget in allocate().
  if (!(caps & DDSCAPS_SYSTEMMEMORY)) caps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
  if (createSurfaceRunsOutOfMemory()) return (caps & DDSCAPS_VIDEOMEMORY) ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;

  uint32_t width, height;
  PixelKind kind;
  // A primary takes its size and format from the display mode; the width, height and pixel format
  // in the description are not read.
  if (caps & DDSCAPS_PRIMARYSURFACE) {
    width = context->mode.width;
    height = context->mode.height;
    kind = pixelKindForDepth(context->mode.bitsPerPixel);
    caps |= DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE;
  } else {
    if (!(desc.dwFlags & DDSD_WIDTH) || !(desc.dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    width = desc.dwWidth;
    height = desc.dwHeight;
    // An explicit pixel format wins over the depth-buffer default. One that is no depth format,
    // combined with DDSCAPS_ZBUFFER, is turned away by the check further down.
    if (desc.dwFlags & DDSD_PIXELFORMAT) {
      if (desc.ddpfPixelFormat.dwSize != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
      kind = classifyPixelFormat(desc.ddpfPixelFormat);
    } else if (caps & DDSCAPS_ZBUFFER) {
      kind = PixelKind::Z16;
    } else {
      kind = pixelKindForDepth(context->mode.bitsPerPixel);
    }
  }
  if (kind == PixelKind::Unknown) return DDERR_INVALIDPIXELFORMAT;
  if (width == 0 || height == 0) return DDERR_INVALIDPARAMS;
  if (width > kMaxSide || height > kMaxSide) return DDERR_TOOBIGSIZE;
  if ((caps & DDSCAPS_ZBUFFER) != 0 && !isDepthKind(kind)) return DDERR_INVALIDPIXELFORMAT;
  // These limits come from the simulated device and apply to textures alone; other surfaces are
  // bound only by kMaxSide and the memory limits.
  if (caps & DDSCAPS_TEXTURE) {
    const DeviceFaults& f = deviceFaults();
    if (width > f.maxTextureSize || height > f.maxTextureSize) return DDERR_TOOBIGSIZE;
    if (f.squareOnlyTextures && width != height) return DDERR_INVALIDPARAMS;
  }

  ComPtr<SurfaceImpl> top(new SurfaceImpl(context, kind, width, height, caps, caps2), false);
  if (HRESULT hr = top->allocate(); FAILED(hr)) return hr;

  // Back buffers of a flipping chain and the levels of a mip-map chain are made with it.
  uint32_t chained = 0;
  DWORD chainCaps = 0;
  if ((caps & DDSCAPS_FLIP) && (caps & DDSCAPS_COMPLEX)) {
    if (!(desc.dwFlags & DDSD_BACKBUFFERCOUNT) || desc.dwBackBufferCount == 0) return DDERR_INVALIDPARAMS;
    chained = std::min<DWORD>(desc.dwBackBufferCount, 3);
    // The back buffers do not get DDSCAPS_PRIMARYSURFACE, so drawing into one never calls
    // present(); its pixels reach the window by a Flip() or by a Blt() to the primary.
    chainCaps = DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | (caps & (DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY |
                                                                              DDSCAPS_LOCALVIDMEM | DDSCAPS_SYSTEMMEMORY));
  } else if ((caps & DDSCAPS_MIPMAP) && (caps & DDSCAPS_COMPLEX) && (caps & DDSCAPS_TEXTURE)) {
    // The count includes the top level, so a 256x64 texture accepts 1 to 9 and gets one chained
    // surface fewer. Without a count the full chain is made.
    uint32_t levels = (desc.dwFlags & DDSD_MIPMAPCOUNT) ? desc.dwMipMapCount : mipLevelCount(width, height);
    if (levels == 0 || levels > mipLevelCount(width, height)) return DDERR_INVALIDPARAMS;
    chained = levels - 1;
    chainCaps = caps & ~DDSCAPS_COMPLEX;
  }
  SurfaceImpl* previous = top.get();
  uint32_t w = width, h = height;
  // Each new surface is attached to the one before it, not to the top, which is why nextMipLevel()
  // can be followed step by step. Sizes halve only for mip levels; back buffers keep the full
  // size.
  for (uint32_t i = 0; i < chained; ++i) {
    if (chainCaps & DDSCAPS_MIPMAP) {
      w = std::max(w / 2, 1u);
      h = std::max(h / 2, 1u);
    }
    ComPtr<SurfaceImpl> next(new SurfaceImpl(context, kind, w, h, chainCaps, caps2), false);
    if (HRESULT hr = next->allocate(); FAILED(hr)) return hr;
    // The plain pointer is taken first because the move on the next line leaves next empty.
    SurfaceImpl* raw = next.get();
    previous->attached_.push_back(std::move(next));
    previous = raw;
  }
  *surface = top.detach();
  return DD_OK;
}

// The two interfaces are separate bases, so their pointers to one object differ in address and
// each needs its own cast. Neither cast checks anything: the pointer must come from a SurfaceImpl.
SurfaceImpl* SurfaceImpl::fromInterface(IDirectDrawSurface4* surface) { return static_cast<SurfaceImpl*>(surface); }
SurfaceImpl* SurfaceImpl::fromTexture(IDirect3DTexture2* texture) { return static_cast<SurfaceImpl*>(texture); }

SurfaceImpl* SurfaceImpl::fromTextureHandle(D3DTEXTUREHANDLE handle) {
  auto it = textureHandles().find(handle);
  return it == textureHandles().end() ? nullptr : it->second;
}

HRESULT SurfaceImpl::QueryInterface(REFIID riid, void** object) {
  if (!object) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (interfaceIsMissing(riid)) return E_NOINTERFACE;
  // IUnknown is answered with the same pointer as the surface interface, since COM callers compare
  // IUnknown pointers to tell whether two interfaces belong to one object.
  if (riid == IID_IDirectDrawSurface4 || riid == IID_IUnknown) {
    *object = static_cast<IDirectDrawSurface4*>(this);
  } else if (riid == IID_IDirect3DTexture2 && (caps_ & DDSCAPS_TEXTURE)) {
    *object = static_cast<IDirect3DTexture2*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return DD_OK;
}

HRESULT SurfaceImpl::AddAttachedSurface(IDirectDrawSurface4* surface) {
  if (!surface || surface == this) return DDERR_INVALIDPARAMS;
  SurfaceImpl* s = fromInterface(surface);
  for (const auto& a : attached_)
    if (a.get() == s) return DDERR_SURFACEALREADYATTACHED;
  // A depth buffer must match this surface in both width and height; other kinds of surface are
  // attached whatever their size.
  if ((s->caps_ & DDSCAPS_ZBUFFER) && (s->width_ != width_ || s->height_ != height_)) return DDERR_CANNOTATTACHSURFACE;
  attached_.emplace_back(s, true);
  return DD_OK;
}

HRESULT SurfaceImpl::DeleteAttachedSurface(DWORD, IDirectDrawSurface4* surface) {
  if (!surface) {
    // A null surface detaches just the depth buffers, leaving back buffers and mip levels in
    // place, and succeeds even when there was none.
    std::erase_if(attached_, [](const ComPtr<SurfaceImpl>& a) { return (a->caps_ & DDSCAPS_ZBUFFER) != 0; });
    return DD_OK;
  }
  SurfaceImpl* s = fromInterface(surface);
  auto it = std::find_if(attached_.begin(), attached_.end(), [s](const ComPtr<SurfaceImpl>& a) { return a.get() == s; });
  if (it == attached_.end()) return DDERR_SURFACENOTATTACHED;
  attached_.erase(it);
  return DD_OK;
}

HRESULT SurfaceImpl::GetAttachedSurface(LPDDSCAPS2 caps, IDirectDrawSurface4** surface) {
  if (!caps || !surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  for (const auto& a : attached_) {
    // A candidate must have all the requested bits but may have more. The first match wins, so a
    // request with no bits set returns the first attachment. Only direct attachments are searched,
    // so deeper levels are reached by asking each surface in turn.
    if ((a->caps_ & caps->dwCaps) == caps->dwCaps && (a->caps2_ & caps->dwCaps2) == caps->dwCaps2) {
      a->AddRef();
      *surface = a.get();
      return DD_OK;
    }
  }
  return DDERR_NOTFOUND;
}

SurfaceImpl* SurfaceImpl::depthBuffer() const {
  for (const auto& a : attached_)
    if (a->caps_ & DDSCAPS_ZBUFFER) return a.get();
  return nullptr;
}

SurfaceImpl* SurfaceImpl::nextMipLevel() const {
  if (!(caps_ & DDSCAPS_MIPMAP)) return nullptr;
  for (const auto& a : attached_)
    if (a->caps_ & DDSCAPS_MIPMAP) return a.get();
  return nullptr;
}

HRESULT SurfaceImpl::GetPixelFormat(LPDDPIXELFORMAT format) {
  if (!format) return DDERR_INVALIDPARAMS;
  *format = pixelFormatOf(kind_);
  return DD_OK;
}

HRESULT SurfaceImpl::GetSurfaceDesc(LPDDSURFACEDESC2 desc) {
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  // The caller's structure is wiped once its size has been checked, so fields without a flag in
  // dwFlags read as zero.
  std::memset(desc, 0, sizeof(*desc));
  desc->dwSize = sizeof(DDSURFACEDESC2);
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = width_;
  desc->dwHeight = height_;
  desc->lPitch = pitch_;
  desc->ddpfPixelFormat = pixelFormatOf(kind_);
  desc->ddsCaps.dwCaps = caps_;
  desc->ddsCaps.dwCaps2 = caps2_;
  if (caps_ & DDSCAPS_MIPMAP) {
    desc->dwFlags |= DDSD_MIPMAPCOUNT;
    desc->dwMipMapCount = 1;
    // Counts from this surface downwards: the top of a full 256x64 chain reports 9, the level
    // below it 8.
    for (const SurfaceImpl* s = nextMipLevel(); s; s = s->nextMipLevel()) ++desc->dwMipMapCount;
  }
  for (const auto& a : attached_)
    if (a->caps_ & DDSCAPS_BACKBUFFER) {
      desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
      ++desc->dwBackBufferCount;
    }
  return DD_OK;
}

HRESULT SurfaceImpl::IsLost() { return lost_ ? DDERR_SURFACELOST : DD_OK; }

// Clears the lost flag and nothing else, leaving the old bytes in place. Back buffers and mip
// levels are restored along the chain by recursion, but an attached depth buffer has to be
// restored by its own call.
HRESULT SurfaceImpl::Restore() {
  if (!lost_) return DD_OK;
  if (deviceFaults().wrongModeOnRestore) return DDERR_WRONGMODE;
  lost_ = false;
  for (const auto& a : attached_)
    if (a->caps_ & (DDSCAPS_BACKBUFFER | DDSCAPS_MIPMAP)) a->Restore();
  return DD_OK;
}

HRESULT SurfaceImpl::Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD, HANDLE) {
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  if (lost_) return DDERR_SURFACELOST;
  // A surface has one lock or one device context at a time, even when the rectangles would not
  // overlap.
  if (locked_ || dc_) return DDERR_SURFACEBUSY;
  RECT whole{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  RECT r = rect ? *rect : whole;
  if (!validRect(r) || r.left < 0 || r.top < 0 || r.right > whole.right || r.bottom > whole.bottom)
    return DDERR_INVALIDRECT;
  GetSurfaceDesc(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  // The pointer is to the first pixel of the rectangle, while lPitch still spans the whole
  // surface. At 2 bytes per pixel and a pitch of 1280, left 10 and top 2 give 2 * 1280 + 10 * 2 =
  // 2580 bytes from the start.
  desc->lpSurface = memory_.get() + static_cast<size_t>(r.top) * pitch_ + static_cast<size_t>(r.left) * bytesPerPixel(kind_);
  locked_ = true;
  return DD_OK;
}

HRESULT SurfaceImpl::Unlock(LPRECT) {
  if (!locked_) return DDERR_NOTLOCKED;
  locked_ = false;
  // Writes through the locked pointer cannot be observed, so each unlock counts as a change, even
  // after a lock used only for reading.
  contentChanged();
  if (caps_ & DDSCAPS_PRIMARYSURFACE) present();
  return DD_OK;
}

HRESULT SurfaceImpl::GetDC(HDC* dc) {
  if (!dc) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  if (lost_) return DDERR_SURFACELOST;
  if (dc_) return DDERR_DCALREADYCREATED;
  if (locked_) return DDERR_SURFACEBUSY;
  dc_ = createSurfaceDC(*this);
  if (!dc_) return DDERR_CANTCREATEDC;
  *dc = dc_;
  return DD_OK;
}

HRESULT SurfaceImpl::ReleaseDC(HDC dc) {
  // Only the context handed out by GetDC() is accepted. Until it is released, Lock, Blt and Flip
  // report the surface busy.
  if (!dc || dc != dc_) return DDERR_INVALIDPARAMS;
  destroySurfaceDC(dc_);
  dc_ = nullptr;
  contentChanged();
  if (caps_ & DDSCAPS_PRIMARYSURFACE) present();
  return DD_OK;
}

HRESULT SurfaceImpl::SetClipper(LPDIRECTDRAWCLIPPER clipper) {
  clipper_ = ComPtr<ClipperImpl>(clipper ? ClipperImpl::fromInterface(clipper) : nullptr, true);
  return DD_OK;
}

HRESULT SurfaceImpl::GetClipper(LPDIRECTDRAWCLIPPER* clipper) {
  if (!clipper) return DDERR_INVALIDPARAMS;
  *clipper = nullptr;
  if (!clipper_) return DDERR_NOCLIPPERATTACHED;
  clipper_->AddRef();
  *clipper = clipper_.get();
  return DD_OK;
}

HRESULT SurfaceImpl::SetPalette(LPDIRECTDRAWPALETTE palette) {
  palette_ = ComPtr<PaletteImpl>(palette ? PaletteImpl::fromInterface(palette) : nullptr, true);
  // The new palette may carry the same version number as the old one, so the exchange itself has
  // to be counted.
  contentChanged();
  return DD_OK;
}

HRESULT SurfaceImpl::GetPalette(LPDIRECTDRAWPALETTE* palette) {
  if (!palette) return DDERR_INVALIDPARAMS;
  *palette = nullptr;
  if (!palette_) return DDERR_NOPALETTEATTACHED;
  palette_->AddRef();
  *palette = palette_.get();
  return DD_OK;
}

const PALETTEENTRY* SurfaceImpl::paletteEntries() const { return palette_ ? palette_->entries() : nullptr; }

// The palette's version is added, shifted up by 32 bits, so a change that moves it shows here
// without a contentChanged() call on the surface.
uint64_t SurfaceImpl::contentVersion() const { return version_ + (palette_ ? palette_->version() << 32 : 0); }

namespace {
// Maps one kind of key to its index in keys_ and its bit in keyFlags_. DDCKEY_COLORSPACE is masked
// off first; a combination such as source and destination together matches no case and gives -1.
int colourKeySlot(DWORD flags) {
  switch (flags & ~DDCKEY_COLORSPACE) {
    case DDCKEY_DESTBLT: return 0;
    case DDCKEY_DESTOVERLAY: return 1;
    case DDCKEY_SRCBLT: return 2;
    case DDCKEY_SRCOVERLAY: return 3;
    default: return -1;
  }
}
}  // namespace

// Colour keys are kept for the caller; nothing is drawn through them.
HRESULT SurfaceImpl::SetColorKey(DWORD flags, LPDDCOLORKEY key) {
  int slot = colourKeySlot(flags);
  if (slot < 0) return DDERR_INVALIDPARAMS;
  // A null key removes the stored one by clearing its bit. For DDCKEY_SRCBLT the slot is 2 and the
  // bit is 4.
  if (key) {
    keys_[slot] = *key;
    keyFlags_ |= 1u << slot;
  } else {
    keyFlags_ &= ~(1u << slot);
  }
  return DD_OK;
}

HRESULT SurfaceImpl::GetColorKey(DWORD flags, LPDDCOLORKEY key) {
  int slot = colourKeySlot(flags);
  if (slot < 0 || !key) return DDERR_INVALIDPARAMS;
  if (!(keyFlags_ & (1u << slot))) return DDERR_NOCOLORKEY;
  *key = keys_[slot];
  return DD_OK;
}

HRESULT SurfaceImpl::fill(const RECT& r, uint32_t raw) {
  fillRectangle(SurfaceMemory{memory_.get(), pitch_, kind_}, r, raw);
  return DD_OK;
}

HRESULT SurfaceImpl::copyFrom(SurfaceImpl& source, const RECT& src, const RECT& dst) {
  // Pixels are mapped from the whole destination rectangle (nearest source pixel), and
  // only those inside this surface (and the window, for the primary) are written.
  RECT clipped = dst;
  // clipToWindow() shortens only the destination. The source stays whole because the mapping below
  // is worked out from the unclipped dst.
  RECT ignored = src;
  if (!clipToWindow(clipped, ignored, true)) return DD_OK;
  const LONG dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  const LONG sw = src.right - src.left, sh = src.bottom - src.top;
  const uint32_t sbpp = bytesPerPixel(source.kind_), dbpp = bytesPerPixel(kind_);
  std::vector<uint8_t> snapshot;
  const uint8_t* sbase = source.memory_.get();
  int32_t spitch = source.pitch_;
  // When a surface is copied onto itself, written rows could overlap rows still to be read,
  // possibly by another thread, so the source is read from a full copy made first.
  if (&source == this) {
    snapshot.assign(memory_.get(), memory_.get() + memoryBytes_);
    sbase = snapshot.data();
  }
  const bool raw = source.kind_ == kind_;
  uint8_t* const dbase = memory_.get();
  const int32_t dpitch = pitch_;
  // Rows in bands on as many threads as the rectangle is worth; each row is written once
  // from the source alone, so the bands give the same pixels as one pass.
  const int64_t area = int64_t{clipped.right - clipped.left} * (clipped.bottom - clipped.top);
  const int threads = rasterThreadsFor(area);
  if (raw && sw == dw && sh == dh) {
    // One to one in the same format: whole rows.
    const size_t bytes = static_cast<size_t>(clipped.right - clipped.left) * dbpp;
    // Skips as many source pixels as clipping cut from the left: with src.left 4, dst.left -10 and
    // clipped.left 0, reading starts at column 14.
    const LONG sx = src.left + (clipped.left - dst.left);
    forEachRowBand(clipped.top, clipped.bottom, threads, [&](int top, int bottom) {
      for (LONG y = top; y < bottom; ++y) {
        const LONG sy = src.top + (y - dst.top);
        std::memmove(dbase + static_cast<size_t>(y) * dpitch + static_cast<size_t>(clipped.left) * dbpp,
                     sbase + static_cast<size_t>(sy) * spitch + static_cast<size_t>(sx) * sbpp, bytes);
      }
    });
    return DD_OK;
  }
  // Scaled or converted: the source column of each destination column is found once.
  std::vector<LONG> columns(static_cast<size_t>(clipped.right - clipped.left));
  // Offsets count from the unclipped left edge, so clipping does not shift the picture: 10 source
  // pixels stretched over 20 from dst.left -10 put source column 5 at x = 0. The 64-bit product
  // avoids overflow, and dw must not be zero, which the callers' rectangles ensure.
  for (LONG x = clipped.left; x < clipped.right; ++x)
    columns[static_cast<size_t>(x - clipped.left)] = src.left + static_cast<LONG>(static_cast<int64_t>(x - dst.left) * sw / dw);
  // The palette matters only when formats differ; copies within one format move the stored values
  // unchanged, palette indices included.
  const PALETTEENTRY* palette = source.paletteEntries();
  const PixelKind skind = source.kind_, dkind = kind_;
  forEachRowBand(clipped.top, clipped.bottom, threads, [&](int top, int bottom) {
    for (LONG y = top; y < bottom; ++y) {
      const LONG sy = src.top + static_cast<LONG>(static_cast<int64_t>(y - dst.top) * sh / dh);
      const uint8_t* srow = sbase + static_cast<size_t>(sy) * spitch;
      uint8_t* drow = dbase + static_cast<size_t>(y) * dpitch;
      for (LONG x = clipped.left; x < clipped.right; ++x) {
        const LONG sx = columns[static_cast<size_t>(x - clipped.left)];
        const uint8_t* sp = srow + static_cast<size_t>(sx) * sbpp;
        uint8_t* dp = drow + static_cast<size_t>(x) * dbpp;
        if (raw)
          std::memcpy(dp, sp, dbpp);
        else
          writeARGB(dkind, dp, readARGB(skind, sp, palette));
      }
    }
  });
  return DD_OK;
}

// Clips a destination rectangle to this surface and, for a primary with a clipper, to the
// clipper window's client area on the screen.
bool SurfaceImpl::clipToWindow(RECT& dest, RECT&, bool) const {
  RECT bounds{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  if (clipper_ && clipper_->window()) {
    if (HostWindow* w = hostWindowFromHandle(clipper_->window())) {
      RECT c = w->clientRect();
      POINT o = w->clientOrigin();
      // The client rectangle is moved to its place on the screen: 640x480 at origin (100, 50)
      // allows 100 to 740 across and 50 to 530 down.
      bounds = intersect(bounds, RECT{o.x, o.y, o.x + c.right, o.y + c.bottom});
    }
  }
  // A false result means nothing is left to draw, and callers must then leave the pixels alone, as
  // dest may be inverted.
  dest = intersect(dest, bounds);
  return validRect(dest);
}

HRESULT SurfaceImpl::Blt(LPRECT destRect, IDirectDrawSurface4* sourceFace, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx) {
  SurfaceImpl* source = sourceFace ? fromInterface(sourceFace) : nullptr;
  if (lost_ || (source && source->lost_)) return DDERR_SURFACELOST;
  if (blitIsBusy()) return DDERR_SURFACEBUSY;
  if ((caps_ & DDSCAPS_PRIMARYSURFACE) && presentLosesSurfaces()) {
    // A simulated loss hits the whole context, this surface included, and is reported before any
    // pixel is written.
    context_->loseAllSurfaces();
    return DDERR_SURFACELOST;
  }
  if (locked_ || dc_ || (source && (source->locked_ || source->dc_))) return DDERR_SURFACEBUSY;
  const RECT whole{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  RECT dest = destRect ? *destRect : whole;
  // The destination may reach past the surface, since it is clipped later. The source rectangle
  // gets no such clipping and must lie wholly inside its surface.
  if (!validRect(dest)) return DDERR_INVALIDRECT;

  if (flags & (DDBLT_COLORFILL | DDBLT_DEPTHFILL)) {
    if (!fx || fx->dwSize != sizeof(DDBLTFX)) return DDERR_INVALIDPARAMS;
    if ((flags & DDBLT_DEPTHFILL) && !isDepthKind(kind_)) return DDERR_INVALIDPARAMS;
    RECT ignored{};
    // The fill value is written in the surface's own format. One field serves both fills because
    // dwFillColor and dwFillDepth share a union in DDBLTFX. A rectangle clipped to nothing is
    // still a success.
    if (clipToWindow(dest, ignored, false)) fill(dest, fx->dwFillColor);
  } else {
    if (!source) return DDERR_INVALIDPARAMS;
    const RECT swhole{0, 0, static_cast<LONG>(source->width_), static_cast<LONG>(source->height_)};
    RECT src = sourceRect ? *sourceRect : swhole;
    if (!validRect(src) || src.left < 0 || src.top < 0 || src.right > swhole.right || src.bottom > swhole.bottom)
      return DDERR_INVALIDRECT;
    if (isDepthKind(kind_) != isDepthKind(source->kind_)) return DDERR_INVALIDPARAMS;
    copyFrom(*source, src, dest);
  }
  contentChanged();
  if (caps_ & DDSCAPS_PRIMARYSURFACE) present();
  return DD_OK;
}

HRESULT SurfaceImpl::Flip(IDirectDrawSurface4*, DWORD) {
  if (!(caps_ & DDSCAPS_PRIMARYSURFACE) || !(caps_ & DDSCAPS_FLIP)) return DDERR_NOTFLIPPABLE;
  if (lost_) return DDERR_SURFACELOST;
  if (blitIsBusy()) return DDERR_SURFACEBUSY;
  if (presentLosesSurfaces()) {
    context_->loseAllSurfaces();
    return DDERR_SURFACELOST;
  }
  SurfaceImpl* back = nullptr;
  for (const auto& a : attached_)
    if (a->caps_ & DDSCAPS_BACKBUFFER) back = a.get();
  if (!back) return DDERR_NOTFLIPPABLE;
  if (back->lost_) return DDERR_SURFACELOST;
  // Exchanging the memory while a lock or device context is open would leave its pointer on the
  // pixels of the other surface.
  if (locked_ || back->locked_ || dc_ || back->dc_) return DDERR_SURFACEBUSY;
  // Only the pixel blocks change places, so interface pointers, attachments and palettes stay with
  // their surfaces. pitch_ is not exchanged: create() gives back buffers the primary's size and
  // format, so it fits either block.
  std::swap(memory_, back->memory_);
  contentChanged();
  back->contentChanged();
  present();
  return DD_OK;
}

// Puts the primary's pixels on the window: in full screen the whole surface scaled to the
// window, in a window the part of the screen the client area covers.
void SurfaceImpl::present() {
  // A clipper's window takes precedence over the context's own window.
  HWND handle = clipper_ && clipper_->window() ? clipper_->window() : context_->window;
  HostWindow* window = hostWindowFromHandle(handle);
  if (!window) return;
  const RECT client = window->clientRect();
  const int cw = client.right, ch = client.bottom;
  if (cw <= 0 || ch <= 0) return;
  // Scaling happens only in exclusive mode and only when the sizes differ. In a window, one
  // surface pixel is one window pixel, starting at the client area's place on the screen.
  const bool scaled = context_->exclusive() && (cw != static_cast<int>(width_) || ch != static_cast<int>(height_));
  const POINT origin = context_->exclusive() ? POINT{0, 0} : window->clientOrigin();
  // A client area that reaches past the screen's right or bottom edge shows only the part on
  // the screen; the rest cannot be seen, so the window gets that part alone.
  const bool onScreen = origin.x >= 0 && origin.y >= 0 && origin.x < static_cast<LONG>(width_) &&
                        origin.y < static_cast<LONG>(height_);
  if (!scaled && onScreen && (kind_ == PixelKind::XRGB8888 || kind_ == PixelKind::ARGB8888) && pitch_ % 4 == 0) {
    // The window reads the surface's own memory: no copy, no conversion.
    const int w = static_cast<int>(std::min<int64_t>(cw, int64_t{width_} - origin.x));
    // The width and height passed on stop at the surface's edge: on a 1024-wide surface, a client
    // area 640 wide at x = 900 shows min(640, 124) = 124 columns. The stride is given in pixels,
    // hence pitch_ / 4.
    const int h = static_cast<int>(std::min<int64_t>(ch, int64_t{height_} - origin.y));
    const uint8_t* first = memory_.get() + static_cast<size_t>(origin.y) * pitch_ + static_cast<size_t>(origin.x) * 4;
    window->present(reinterpret_cast<const uint32_t*>(first), w, h, static_cast<int>(pitch_ / 4));
    return;
  }
  // Other formats, scaled output and origins off the surface go through frame_, a buffer of
  // exactly the client size, so its stride is cw.
  composeFrame(FrameSource{memory_.get(), pitch_, width_, height_, kind_, paletteEntries()}, scaled, origin, cw, ch, frame_);
  window->present(frame_.data(), cw, ch, cw);
}

HRESULT SurfaceImpl::GetHandle(IDirect3DDevice2* device, D3DTEXTUREHANDLE* handle) {
  if (!device || !handle) return DDERR_INVALIDPARAMS;
  // The handle is made on the first request and stays the same for the surface's life. Numbering
  // starts at 1, because 0 in handle_ means none was given.
  if (!handle_) {
    static D3DTEXTUREHANDLE next = 0;
    handle_ = ++next;
    textureHandles()[handle_] = this;
  }
  *handle = handle_;
  return D3D_OK;
}

HRESULT SurfaceImpl::PaletteChanged(DWORD, DWORD) {
  // The range is not looked at: any palette change makes textureImage() decode the whole texture
  // again.
  contentChanged();
  return D3D_OK;
}

HRESULT SurfaceImpl::Load(IDirect3DTexture2* sourceFace) {
  if (!sourceFace) return DDERR_INVALIDPARAMS;
  SurfaceImpl* source = fromTexture(sourceFace);
  if (source == this) return D3D_OK;
  // Copies level by level until the shorter chain ends. Checks are made as each level is reached,
  // so an error lower down leaves the levels above it already copied.
  for (SurfaceImpl *d = this, *s = source; d && s; d = d->nextMipLevel(), s = s->nextMipLevel()) {
    if (d->lost_ || s->lost_) return DDERR_SURFACELOST;
    if (d->width_ != s->width_ || d->height_ != s->height_) return DDERR_INVALIDPARAMS;
    if (d->locked_ || s->locked_) return DDERR_SURFACEBUSY;
    RECT whole{0, 0, static_cast<LONG>(d->width_), static_cast<LONG>(d->height_)};
    d->copyFrom(*s, whole, whole);
    d->contentChanged();
  }
  return D3D_OK;
}

std::shared_ptr<const TextureImage> SurfaceImpl::textureImage() {
  uint64_t version = 0, level = 1;
  // Each level's count is weighted by its position: counts 3 and 1 give 3 * 1 + 1 * 2 = 5, and one
  // more change to the second level gives 7. A write to any level therefore moves the sum.
  for (const SurfaceImpl* s = this; s; s = s->nextMipLevel(), ++level) version += s->contentVersion() * level;
  if (textureImage_ && version == textureImageVersion_) return textureImage_;
  // A new image is built instead of refilling the old one, so whoever still holds the earlier
  // pointer keeps its texels unchanged.
  auto image = std::make_shared<TextureImage>();
  const PALETTEENTRY* topPalette = paletteEntries();
  for (const SurfaceImpl* s = this; s; s = s->nextMipLevel()) {
    TextureLevel lv;
    lv.width = s->width_;
    lv.height = s->height_;
    lv.texels.resize(static_cast<size_t>(lv.width) * lv.height);
    // Mip levels without a palette of their own are decoded with the one set on the surface this
    // was called on.
    const PALETTEENTRY* palette = s->paletteEntries() ? s->paletteEntries() : topPalette;
    const uint32_t bpp = bytesPerPixel(s->kind_);
    for (uint32_t y = 0; y < lv.height; ++y) {
      const uint8_t* row = s->memory_.get() + static_cast<size_t>(y) * s->pitch_;
      for (uint32_t x = 0; x < lv.width; ++x) lv.texels[static_cast<size_t>(y) * lv.width + x] = readARGB(s->kind_, row + x * bpp, palette);
    }
    image->levels.push_back(std::move(lv));
  }
  textureImage_ = image;
  textureImageVersion_ = version;
  return textureImage_;
}

}  // namespace lv::dd
