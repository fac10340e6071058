#include "platform/ddraw/ddobject.h"

#include <algorithm>
#include <cstring>

#include "platform/ddraw/catalogue.h"
#include "platform/ddraw/direct3d.h"
#include "platform/ddraw/display.h"
#include "platform/ddraw/hostwindow.h"
#include "platform/ddraw/palette.h"
#include "platform/ddraw/pixelformat.h"
#include "platform/ddraw/surface.h"

namespace lv::dd {

namespace {

DDSURFACEDESC2 modeDescription(const ModeSize& m) {
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof(DDSURFACEDESC2);
  d.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
  d.dwWidth = m.width;
  d.dwHeight = m.height;
  d.ddpfPixelFormat = pixelFormatOf(pixelKindForDepth(m.bitsPerPixel));
  d.lPitch = static_cast<LONG>((m.width * (m.bitsPerPixel / 8) + 3) & ~3u);
  d.dwRefreshRate = 0;
  return d;
}

bool modeMatches(const DDSURFACEDESC2& mode, const DDSURFACEDESC2& filter) {
  if ((filter.dwFlags & DDSD_WIDTH) && filter.dwWidth != mode.dwWidth) return false;
  if ((filter.dwFlags & DDSD_HEIGHT) && filter.dwHeight != mode.dwHeight) return false;
  if ((filter.dwFlags & DDSD_PIXELFORMAT) && filter.ddpfPixelFormat.dwRGBBitCount != mode.ddpfPixelFormat.dwRGBBitCount)
    return false;
  return true;
}

}  // namespace

DirectDrawImpl::DirectDrawImpl() : context_(std::make_shared<DisplayContext>()) { context_->mode = desktopMode(); }

HRESULT DirectDrawImpl::QueryInterface(REFIID riid, void** object) {
  if (!object) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (interfaceIsMissing(riid)) return E_NOINTERFACE;
  if (riid == IID_IUnknown || riid == IID_IDirectDraw || riid == IID_IDirectDraw4) {
    AddRef();
    *object = static_cast<IDirectDraw4*>(this);
    return DD_OK;
  }
  if (riid == IID_IDirect3D3) {
    *object = static_cast<IDirect3D3*>(new Direct3DImpl(this));
    return DD_OK;
  }
  return E_NOINTERFACE;
}

HRESULT DirectDrawImpl::CreateClipper(DWORD, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) {
  if (!clipper) return DDERR_INVALIDPARAMS;
  *clipper = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  *clipper = new ClipperImpl;
  return DD_OK;
}

HRESULT DirectDrawImpl::CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette, IUnknown* outer) {
  if (!palette) return DDERR_INVALIDPARAMS;
  *palette = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  PaletteImpl* p = nullptr;
  HRESULT hr = PaletteImpl::create(flags, entries, &p);
  *palette = p;
  return hr;
}

HRESULT DirectDrawImpl::CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE4* surface, IUnknown* outer) {
  if (!surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  if (context_->cooperativeFlags == 0) return DDERR_NOCOOPERATIVELEVELSET;
  SurfaceImpl* s = nullptr;
  HRESULT hr = SurfaceImpl::create(context_, *desc, &s);
  *surface = s;
  return hr;
}

HRESULT DirectDrawImpl::EnumDisplayModes(DWORD, LPDDSURFACEDESC2 filter, LPVOID context, LPDDENUMMODESCALLBACK2 callback) {
  if (!callback) return DDERR_INVALIDPARAMS;
  uint32_t listed = 0;
  for (const ModeSize& m : displayModes()) {
    DDSURFACEDESC2 d = modeDescription(m);
    if (filter && !modeMatches(d, *filter)) continue;
    if (++listed == lv::dd::deviceFaults().shortModeDescription) d.dwSize = sizeof(DDSURFACEDESC2) - 16;
    if (callback(&d, context) == DDENUMRET_CANCEL) break;
  }
  return DD_OK;
}

HRESULT DirectDrawImpl::FlipToGDISurface() { return DD_OK; }

HRESULT DirectDrawImpl::GetCaps(LPDDCAPS driver, LPDDCAPS emulation) {
  if (!driver && !emulation) return DDERR_INVALIDPARAMS;
  if ((driver && driver->dwSize != sizeof(DDCAPS)) || (emulation && emulation->dwSize != sizeof(DDCAPS)))
    return DDERR_INVALIDPARAMS;
  const DWORD free = static_cast<DWORD>(context_->videoMemoryTotal() - context_->videoMemoryUsed);
  if (driver) *driver = driverCaps(true, free);
  if (emulation) *emulation = driverCaps(false, 0);
  return DD_OK;
}

HRESULT DirectDrawImpl::GetDisplayMode(LPDDSURFACEDESC2 desc) {
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  *desc = modeDescription(context_->mode);
  return DD_OK;
}

HRESULT DirectDrawImpl::RestoreDisplayMode() {
  ++lv::dd::deviceFaults().restoreDisplayModeCalls;
  if (context_->modeChanged) {
    context_->mode = desktopMode();
    context_->modeChanged = false;
  }
  return DD_OK;
}

HRESULT DirectDrawImpl::SetCooperativeLevel(HWND window, DWORD flags) {
  ++lv::dd::deviceFaults().cooperativeLevelCalls;
  const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
  if (exclusive != ((flags & DDSCL_FULLSCREEN) != 0)) return DDERR_INVALIDPARAMS;
  if (!exclusive && !(flags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;
  HostWindow* host = hostWindowFromHandle(window);
  if (window && !host) return DDERR_INVALIDPARAMS;
  if (exclusive && !host) return DDERR_NOHWND;
  // Leaving the exclusive level gives the desktop its own mode back, as DirectDraw does.
  if (context_->exclusive() && !exclusive) {
    if (HostWindow* previous = hostWindowFromHandle(context_->window)) previous->setFullScreen(false);
    if (context_->modeChanged) {
      context_->mode = desktopMode();
      context_->modeChanged = false;
    }
  }
  context_->window = window;
  context_->cooperativeFlags = flags;
  if (exclusive) host->setFullScreen(true);
  return DD_OK;
}

// Full screen is the window made full screen: the mode is only recorded, and flipping
// scales the chosen mode's pixels onto the window.
HRESULT DirectDrawImpl::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD, DWORD) {
  if (!context_->exclusive()) return DDERR_NOEXCLUSIVEMODE;
  const ModeSize wanted{width, height, bitsPerPixel};
  const std::vector<ModeSize> modes = displayModes();
  if (std::find(modes.begin(), modes.end(), wanted) == modes.end()) return DDERR_INVALIDMODE;
  if (modeIsRefused(width, height, bitsPerPixel)) return DDERR_INVALIDMODE;
  if (!(context_->mode == wanted)) context_->loseAllSurfaces();
  context_->mode = wanted;
  context_->modeChanged = true;
  return DD_OK;
}

HRESULT DirectDrawImpl::GetAvailableVidMem(LPDDSCAPS2 caps, LPDWORD total, LPDWORD free) {
  if (!caps || (!total && !free)) return DDERR_INVALIDPARAMS;
  DWORD t = 0, f = 0;
  if (!(caps->dwCaps & DDSCAPS_NONLOCALVIDMEM)) {
    t = static_cast<DWORD>(context_->videoMemoryTotal());
    f = static_cast<DWORD>(context_->videoMemoryTotal() - context_->videoMemoryUsed);
  }
  if (total) *total = t;
  if (free) *free = f;
  return DD_OK;
}

}  // namespace lv::dd

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, LPVOID context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  char description[] = "Primary Display Driver";
  char name[] = "display";
  if (!callback(nullptr, description, name, context)) return DD_OK;
  if (lv::dd::deviceFaults().failingSecondDriver) {
    GUID second = lv::dd::kSecondDriverGuid;
    char secondDescription[] = "Second display";
    char secondName[] = "display2";
    callback(&second, secondDescription, secondName, context);
  }
  return DD_OK;
}

HRESULT DirectDrawCreate(GUID* driver, LPDIRECTDRAW* object, IUnknown* outer) {
  if (!object) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  const bool primary = driver == nullptr || driver == DDCREATE_HARDWAREONLY || driver == DDCREATE_EMULATIONONLY;
  if (!primary) {
    if (*driver == lv::dd::kSecondDriverGuid && lv::dd::deviceFaults().failingSecondDriver) return DDERR_NODIRECTDRAWHW;
    return DDERR_INVALIDDIRECTDRAWGUID;
  }
  *object = new lv::dd::DirectDrawImpl;
  return DD_OK;
}
