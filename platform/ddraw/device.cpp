#include "platform/ddraw/device.h"

#include <algorithm>
#include <cstring>

#include "platform/ddraw/direct3d.h"
#include "platform/ddraw/faults.h"
#include "platform/ddraw/lightmaterial.h"
#include "platform/ddraw/surface.h"
#include "platform/ddraw/vertexformat.h"
#include "platform/ddraw/viewport.h"
#include "platform/ddraw/floatbits.h"

namespace lv::dd {

namespace {

D3DMATRIX identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

}  // namespace

DeviceImpl::DeviceImpl(Direct3DImpl* direct3d, SurfaceImpl* target, const DeviceEntry& entry)
    : direct3d_(direct3d), target_(target, true), entry_(entry), backend_(makeSoftwareBackend()) {
  direct3d_->AddRef();
  world_ = view_ = projection_ = identity();
  DWORD* rs = renderStates_;
  rs[D3DRENDERSTATE_TEXTUREADDRESS] = D3DTADDRESS_WRAP;
  rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
  rs[D3DRENDERSTATE_ZENABLE] = target->depthBuffer() ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRENDERSTATE_ZWRITEENABLE] = 1;
  rs[D3DRENDERSTATE_LASTPIXEL] = 1;
  rs[D3DRENDERSTATE_TEXTUREMAG] = D3DFILTER_NEAREST;
  rs[D3DRENDERSTATE_TEXTUREMIN] = D3DFILTER_NEAREST;
  rs[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRENDERSTATE_TEXTUREMAPBLEND] = D3DTBLEND_MODULATE;
  rs[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
  rs[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRENDERSTATE_SPECULARENABLE] = 1;
  rs[D3DRENDERSTATE_FOGTABLESTART] = floatBits(0.0f);
  rs[D3DRENDERSTATE_FOGTABLEEND] = floatBits(1.0f);
  rs[D3DRENDERSTATE_FOGTABLEDENSITY] = floatBits(1.0f);
  rs[D3DRENDERSTATE_TEXTUREADDRESSU] = D3DTADDRESS_WRAP;
  rs[D3DRENDERSTATE_TEXTUREADDRESSV] = D3DTADDRESS_WRAP;
  rs[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFF;
  lightStates_[D3DLIGHTSTATE_COLORMODEL] = D3DCOLOR_RGB;
  lightStates_[D3DLIGHTSTATE_FOGSTART] = floatBits(1.0f);
  lightStates_[D3DLIGHTSTATE_FOGEND] = floatBits(100.0f);
  lightStates_[D3DLIGHTSTATE_FOGDENSITY] = floatBits(1.0f);
  lightStates_[D3DLIGHTSTATE_COLORVERTEX] = 1;
  DWORD* ts = stageStates_;
  ts[D3DTSS_COLOROP] = D3DTOP_MODULATE;
  ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
  ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
  ts[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  ts[D3DTSS_ADDRESS] = ts[D3DTSS_ADDRESSU] = ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
  ts[D3DTSS_MAGFILTER] = D3DTFG_POINT;
  ts[D3DTSS_MINFILTER] = D3DTFN_POINT;
  ts[D3DTSS_MIPFILTER] = D3DTFP_NONE;
  clipStatus_.minx = clipStatus_.miny = 65535.0f;
}

DeviceImpl::~DeviceImpl() {
  for (auto& v : viewports_) v->attach(nullptr);
  direct3d_->Release();
}

HRESULT DeviceImpl::QueryInterface(REFIID riid, void** object) {
  if (!object) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (interfaceIsMissing(riid)) return E_NOINTERFACE;
  if (riid == IID_IDirect3DDevice3 || riid == IID_IUnknown)
    *object = static_cast<IDirect3DDevice3*>(this);
  else if (riid == IID_IDirect3DDevice2)
    *object = static_cast<IDirect3DDevice2*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return D3D_OK;
}

HRESULT DeviceImpl::GetCaps(LPD3DDEVICEDESC hardware, LPD3DDEVICEDESC emulation) {
  if (!hardware || !emulation || hardware->dwSize != sizeof(D3DDEVICEDESC) || emulation->dwSize != sizeof(D3DDEVICEDESC))
    return DDERR_INVALIDPARAMS;
  if (lv::dd::deviceFaults().failDeviceCaps) return DDERR_GENERIC;
  *hardware = deviceDescription(entry_, true);
  *emulation = deviceDescription(entry_, false);
  return D3D_OK;
}

HRESULT DeviceImpl::AddViewport(LPDIRECT3DVIEWPORT3 viewport) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  ViewportImpl* v = ViewportImpl::fromInterface(viewport);
  if (v->device() && v->device() != this) return DDERR_INVALIDPARAMS;
  for (const auto& held : viewports_)
    if (held.get() == v) return DDERR_INVALIDPARAMS;
  v->attach(this);
  viewports_.emplace_back(v, true);
  return D3D_OK;
}

HRESULT DeviceImpl::DeleteViewport(LPDIRECT3DVIEWPORT3 viewport) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  ViewportImpl* v = ViewportImpl::fromInterface(viewport);
  auto it = std::find_if(viewports_.begin(), viewports_.end(), [v](const ComPtr<ViewportImpl>& h) { return h.get() == v; });
  if (it == viewports_.end()) return DDERR_INVALIDPARAMS;
  if (current_.get() == v) current_.reset();
  v->attach(nullptr);
  viewports_.erase(it);
  return D3D_OK;
}

HRESULT DeviceImpl::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  for (DDPIXELFORMAT f : textureFormats())
    if (callback(&f, context) == D3DENUMRET_CANCEL) break;
  return D3D_OK;
}

HRESULT DeviceImpl::BeginScene() {
  if (inScene_) return D3DERR_SCENE_IN_SCENE;
  if (target_->lost()) return DDERR_SURFACELOST;
  inScene_ = true;
  return D3D_OK;
}

HRESULT DeviceImpl::EndScene() {
  if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
  inScene_ = false;
  target_->contentChanged();
  return D3D_OK;
}

HRESULT DeviceImpl::GetDirect3D(IDirect3D3** direct3d) {
  if (!direct3d) return DDERR_INVALIDPARAMS;
  direct3d_->AddRef();
  *direct3d = direct3d_;
  return D3D_OK;
}

HRESULT DeviceImpl::SetCurrentViewport(LPDIRECT3DVIEWPORT3 viewport) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  ViewportImpl* v = ViewportImpl::fromInterface(viewport);
  if (v->device() != this) return D3DERR_VIEWPORTHASNODEVICE;
  current_ = ComPtr<ViewportImpl>(v, true);
  return D3D_OK;
}

HRESULT DeviceImpl::GetCurrentViewport(LPDIRECT3DVIEWPORT3* viewport) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  *viewport = nullptr;
  if (!current_) return D3DERR_NOCURRENTVIEWPORT;
  current_->AddRef();
  *viewport = current_.get();
  return D3D_OK;
}

HRESULT DeviceImpl::GetRenderTarget(LPDIRECTDRAWSURFACE4* surface) {
  if (!surface) return DDERR_INVALIDPARAMS;
  target_->AddRef();
  *surface = target_.get();
  return D3D_OK;
}

HRESULT DeviceImpl::GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) {
  if (!value || state == 0 || state >= 256) return DDERR_INVALIDPARAMS;
  *value = renderStates_[state];
  return D3D_OK;
}

// The older texture states of the render-state list set the first texture stage.
void DeviceImpl::applyLegacyTextureState(D3DRENDERSTATETYPE state, DWORD value) {
  DWORD* ts = stageStates_;
  switch (state) {
    case D3DRENDERSTATE_TEXTUREMAG:
      ts[D3DTSS_MAGFILTER] = value == D3DFILTER_NEAREST ? D3DTFG_POINT : D3DTFG_LINEAR;
      break;
    case D3DRENDERSTATE_TEXTUREMIN: {
      static const DWORD minFilter[7] = {0, D3DTFN_POINT, D3DTFN_LINEAR, D3DTFN_POINT, D3DTFN_LINEAR, D3DTFN_POINT, D3DTFN_LINEAR};
      static const DWORD mipFilter[7] = {0, D3DTFP_NONE, D3DTFP_NONE, D3DTFP_POINT, D3DTFP_POINT, D3DTFP_LINEAR, D3DTFP_LINEAR};
      if (value >= 1 && value <= 6) ts[D3DTSS_MINFILTER] = minFilter[value], ts[D3DTSS_MIPFILTER] = mipFilter[value];
      break;
    }
    case D3DRENDERSTATE_TEXTUREMAPBLEND:
      ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
      ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
      if (value == D3DTBLEND_MODULATE || value == D3DTBLEND_MODULATEALPHA) ts[D3DTSS_COLOROP] = D3DTOP_MODULATE;
      if (value == D3DTBLEND_DECAL || value == D3DTBLEND_COPY) ts[D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
      if (value == D3DTBLEND_MODULATEALPHA) ts[D3DTSS_ALPHAOP] = D3DTOP_MODULATE;
      break;
    case D3DRENDERSTATE_TEXTUREADDRESS:
      ts[D3DTSS_ADDRESS] = ts[D3DTSS_ADDRESSU] = ts[D3DTSS_ADDRESSV] = value;
      break;
    case D3DRENDERSTATE_TEXTUREHANDLE: {
      SurfaceImpl* s = value ? SurfaceImpl::fromTextureHandle(value) : nullptr;
      texture_ = ComPtr<SurfaceImpl>(s, true);
      break;
    }
    default: break;
  }
}

HRESULT DeviceImpl::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state == 0 || state >= 256) return DDERR_INVALIDPARAMS;
  if (state == D3DRENDERSTATE_TEXTUREHANDLE && value && !SurfaceImpl::fromTextureHandle(value)) return DDERR_INVALIDPARAMS;
  renderStates_[state] = value;
  applyLegacyTextureState(state, value);
  return D3D_OK;
}

HRESULT DeviceImpl::GetLightState(D3DLIGHTSTATETYPE state, LPDWORD value) {
  if (!value || state == 0 || state > D3DLIGHTSTATE_COLORVERTEX) return DDERR_INVALIDPARAMS;
  *value = lightStates_[state];
  return D3D_OK;
}

HRESULT DeviceImpl::SetLightState(D3DLIGHTSTATETYPE state, DWORD value) {
  if (state == 0 || state > D3DLIGHTSTATE_COLORVERTEX) return DDERR_INVALIDPARAMS;
  if (state == D3DLIGHTSTATE_MATERIAL && value && !MaterialImpl::fromHandle(value)) return DDERR_INVALIDPARAMS;
  lightStates_[state] = value;
  return D3D_OK;
}

HRESULT DeviceImpl::SetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) {
  if (!matrix) return DDERR_INVALIDPARAMS;
  switch (state) {
    case D3DTRANSFORMSTATE_WORLD: world_ = *matrix; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: view_ = *matrix; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: projection_ = *matrix; return D3D_OK;
  }
  return DDERR_INVALIDPARAMS;
}

HRESULT DeviceImpl::GetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) {
  if (!matrix) return DDERR_INVALIDPARAMS;
  switch (state) {
    case D3DTRANSFORMSTATE_WORLD: *matrix = world_; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: *matrix = view_; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: *matrix = projection_; return D3D_OK;
  }
  return DDERR_INVALIDPARAMS;
}

DrawState DeviceImpl::drawState(const ViewportImpl& viewport) {
  DrawState s;
  s.renderStates = renderStates_;
  s.lightStates = lightStates_;
  s.stageStates = stageStates_;
  s.world = world_;
  s.view = view_;
  s.projection = projection_;
  s.viewport = viewport.data();
  s.lights = viewport.activeLights();
  if (MaterialImpl* m = MaterialImpl::fromHandle(lightStates_[D3DLIGHTSTATE_MATERIAL])) {
    s.material = m->data();
    s.hasMaterial = true;
  }
  if (texture_ && stageStates_[D3DTSS_COLOROP] != D3DTOP_DISABLE && !texture_->lost()) s.texture = texture_->textureImage();
  s.target = target_.get();
  s.depth = target_->depthBuffer();
  if (s.depth && (s.depth->lost() || s.depth->width() != target_->width() || s.depth->height() != target_->height()))
    s.depth = nullptr;
  return s;
}

HRESULT DeviceImpl::draw(D3DPRIMITIVETYPE type, DWORD format, const void* vertices, DWORD vertexCount,
                         const WORD* indices, DWORD indexCount, DWORD flags) {
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDPRIMITIVETYPE;
  if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
  if (!current_ || !current_->hasData()) return D3DERR_NOCURRENTVIEWPORT;
  if (!vertexFormatSupported(format)) return D3DERR_INVALIDVERTEXTYPE;
  if (vertexCount == 0 || (indices && indexCount == 0)) return D3D_OK;
  if (!vertices) return DDERR_INVALIDPARAMS;
  if (indices)
    for (DWORD i = 0; i < indexCount; ++i)
      if (indices[i] >= vertexCount) return DDERR_INVALIDPARAMS;
  if (target_->lost()) return DDERR_SURFACELOST;
  DrawState state = drawState(*current_.get());
  VertexInput input{format, static_cast<const uint8_t*>(vertices), vertexCount};
  HRESULT hr = backend_->draw(state, type, input, indices, indexCount, flags, clipStatus_);
  target_->contentChanged();
  return hr;
}

HRESULT DeviceImpl::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD format, LPVOID vertices, DWORD count, DWORD flags) {
  return draw(type, format, vertices, count, nullptr, 0, flags);
}

HRESULT DeviceImpl::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD format, LPVOID vertices, DWORD count,
                                         WORD* indices, DWORD indexCount, DWORD flags) {
  if (!indices) return DDERR_INVALIDPARAMS;
  return draw(type, format, vertices, count, indices, indexCount, flags);
}

HRESULT DeviceImpl::SetClipStatus(LPD3DCLIPSTATUS status) {
  if (!status) return DDERR_INVALIDPARAMS;
  if (status->dwFlags & D3DCLIPSTATUS_STATUS) clipStatus_.dwStatus = status->dwStatus;
  if (status->dwFlags & (D3DCLIPSTATUS_EXTENTS2 | D3DCLIPSTATUS_EXTENTS3)) {
    clipStatus_.minx = status->minx;
    clipStatus_.maxx = status->maxx;
    clipStatus_.miny = status->miny;
    clipStatus_.maxy = status->maxy;
  }
  if (status->dwFlags & D3DCLIPSTATUS_EXTENTS3) {
    clipStatus_.minz = status->minz;
    clipStatus_.maxz = status->maxz;
  }
  return D3D_OK;
}

HRESULT DeviceImpl::GetClipStatus(LPD3DCLIPSTATUS status) {
  if (!status) return DDERR_INVALIDPARAMS;
  *status = clipStatus_;
  status->dwFlags = D3DCLIPSTATUS_STATUS | D3DCLIPSTATUS_EXTENTS2 | D3DCLIPSTATUS_EXTENTS3;
  return D3D_OK;
}

HRESULT DeviceImpl::GetTexture(DWORD stage, LPDIRECT3DTEXTURE2* texture) {
  if (!texture || stage != 0) return DDERR_INVALIDPARAMS;
  *texture = nullptr;
  if (texture_) {
    texture_->AddRef();
    *texture = static_cast<IDirect3DTexture2*>(texture_.get());
  }
  return D3D_OK;
}

HRESULT DeviceImpl::SetTexture(DWORD stage, LPDIRECT3DTEXTURE2 texture) {
  if (stage != 0) return DDERR_INVALIDPARAMS;
  texture_ = ComPtr<SurfaceImpl>(texture ? SurfaceImpl::fromTexture(texture) : nullptr, true);
  return D3D_OK;
}

HRESULT DeviceImpl::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) {
  if (!value || stage != 0 || state == 0 || state > D3DTSS_BUMPENVLOFFSET) return DDERR_INVALIDPARAMS;
  *value = stageStates_[state];
  return D3D_OK;
}

HRESULT DeviceImpl::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  if (stage != 0 || state == 0 || state > D3DTSS_BUMPENVLOFFSET) return DDERR_INVALIDPARAMS;
  stageStates_[state] = value;
  if (state == D3DTSS_ADDRESS) stageStates_[D3DTSS_ADDRESSU] = stageStates_[D3DTSS_ADDRESSV] = value;
  return D3D_OK;
}

HRESULT DeviceImpl::clearViewport(const ViewportImpl& viewport, DWORD count, const D3DRECT* rects, DWORD flags,
                                  D3DCOLOR colour, D3DVALUE z) {
  if (target_->lost()) return DDERR_SURFACELOST;
  DrawState state = drawState(viewport);
  HRESULT hr = backend_->clear(state, rects, count, flags, colour, z);
  target_->contentChanged();
  return hr;
}

HRESULT DeviceImpl::transformVertices(ViewportImpl& viewport, DWORD count, D3DTRANSFORMDATA& data, DWORD flags,
                                      DWORD* offscreen) {
  if (flags != D3DTRANSFORM_CLIPPED && flags != D3DTRANSFORM_UNCLIPPED) return DDERR_INVALIDPARAMS;
  if (data.dwInSize < 12 || data.dwOutSize < 16) return DDERR_INVALIDPARAMS;
  DrawState state = drawState(viewport);
  return backend_->transformVertices(state, count, data, flags, offscreen);
}

}  // namespace lv::dd
