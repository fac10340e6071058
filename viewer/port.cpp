// CPort: fractions and pixel rectangle, the z-order by order numbers, window messages
// and the rendering of child ports.
#include "viewer/port.h"

#include <cmath>

#include "irender.h"

CPort::CPort() = default;

CPort::~CPort() { DestroyWindow(); }

PortPixels CPort::ComputePixels() const {
  const PortPixels client = parent_ ? parent_->clientRect() : PortPixels{};
  const float w = static_cast<float>(client.width()), h = static_cast<float>(client.height());
  PortPixels p;
  p.left = static_cast<int32_t>(w * left_ + static_cast<float>(client.left));
  p.top = static_cast<int32_t>(h * top_ + static_cast<float>(client.top));
  p.right = p.left + static_cast<int32_t>(w * (right_ - left_));
  p.bottom = p.top + static_cast<int32_t>(h * (bottom_ - top_));
  return p;
}

int CPort::Create(int group, const std::string& name, PortParent* parent) {
  group_ = group;
  name_ = name;
  // A fraction that is not a number never makes a rectangle: the port is not created.
  if (!std::isfinite(left_) || !std::isfinite(top_) || !std::isfinite(right_) || !std::isfinite(bottom_)) return 0;
  if (left_ <= 0.0f) left_ = 0.0f;
  if (top_ <= 0.0f) top_ = 0.0f;
  if (right_ >= 1.0f) right_ = 1.0f;
  if (bottom_ >= 1.0f) bottom_ = 1.0f;
  if (left_ >= right_ || top_ >= bottom_) return 0;
  if (!parent) return 0;
  DestroyWindow();
  parent_ = parent;
  pixels_ = ComputePixels();
  if (!parent_->addChild(*this)) {
    parent_ = nullptr;
    return 0;
  }
  window_ = true;
  if (order_ != 0) return SetOrder(order_);
  return 1;
}

void CPort::DestroyWindow() {
  if (window_ && parent_) parent_->removeChild(*this);
  window_ = false;
}

void CPort::Fini() { DestroyWindow(); }

ErrorStatus CPort::Init(CDskTbl*) { return ErrorStatus(); }

ErrorStatus CPort::Render() { return ErrorStatus(); }

int CPort::IsValid() { return group_ >= 0 && window_ ? 1 : 0; }

void CPort::Info(std::string& text) { text.clear(); }

int CPort::NeedsRedraw() { return 0; }

int CPort::GetOrder() { return order_; }

int CPort::SetOrder(int order) {
  order_ = order;
  if (!window_ || !parent_) return 1;
  const std::vector<CPort*> siblings = parent_->children();
  for (size_t i = 0; i < siblings.size(); ++i) {
    CPort* d = siblings[i];
    if (!d) return 0;
    if (d == this) continue;
    // The window above d; when that is this port, the one above this port.
    size_t up = i + 1;
    if (up < siblings.size() && siblings[up] == this) ++up;
    // A window above that is not a port has no order: the walk ends at it next.
    if (up < siblings.size() && !siblings[up]) continue;
    CPort* r = up < siblings.size() ? siblings[up] : nullptr;
    if (order_ >= d->GetOrder() && (!r || order_ < r->GetOrder()))
      return parent_->placeBelow(*this, r) ? 1 : 0;
  }
  return 1;
}

void CPort::SetRect(float left, float top, float right, float bottom) {
  left_ = left, top_ = top, right_ = right, bottom_ = bottom;
  Layout();
}

void CPort::Layout() {
  if (IsValid()) pixels_ = ComputePixels();
}

int CPort::Dispatch(const lv::MSG& message) {
  switch (message.message) {
    case lv::WM_LBUTTONDOWN: OnLButtonDown(); return 1;
    case lv::WM_LBUTTONUP: OnLButtonUp(); return 1;
    case lv::WM_RBUTTONDOWN: OnRButtonDown(); return 1;
    case lv::WM_RBUTTONUP: OnRButtonUp(); return 1;
    case lv::WM_MOUSEMOVE: OnMouseMove(); return 1;
    case lv::WM_LBUTTONDBLCLK: OnLButtonDblClk(); return 1;
    case lv::WM_ERASEBKGND: return OnEraseBkgnd();
    case lv::WM_KEYDOWN:
      OnKeyDown(static_cast<uint32_t>(message.wParam), static_cast<uint32_t>(message.lParam & 0xFFFF),
                static_cast<uint32_t>((message.lParam >> 16) & 0xFFFF));
      return 1;
    case lv::WM_MOUSEWHEEL:
      // The wheel delta is the high word of wParam; the default handling follows.
      OnMouseWheel(static_cast<int16_t>((message.wParam >> 16) & 0xFFFF));
      return 0;
    default: return 0;  // characters and the rest: the default handling
  }
}

ErrorStatus CPort::EngineFailure(int32_t code, const char* step) const {
  ErrorStatus status;
  status.code = code;
  const std::string* text = engine_ ? engine_->GetErrorText() : nullptr;
  status.text = std::string(step) + (text ? *text : "");
  return status;
}

ErrorStatus CPort::NotInitialized() {
  ErrorStatus status;
  status.code = RenderError::NotInitialized;
  status.text = RenderError::text(RenderError::NotInitialized);
  return status;
}

namespace {
ErrorStatus renderPorts(const std::vector<CPort*>& ports) {
  for (CPort* port : ports) {
    if (!port) continue;
    ErrorStatus status = port->Render();
    if (status.code) {
      ErrorStatus failed;
      failed.code = status.code;
      failed.text = "Render Port " + port->name() + " failed" + (status.text.empty() ? "" : "\n" + status.text);
      return failed;
    }
  }
  return ErrorStatus();
}
}  // namespace

// Every port is a child of the view (the parent seam); a port has no windows of its own,
// so the walk has no level below the view's ports to descend into.
ErrorStatus RenderChildPorts(const PortParent& parent) { return renderPorts(parent.children()); }
