#pragma once
// CBitPort: a port that shows one material of its table (the first) as the background
// of its single viewport.
#include "viewer/port.h"

struct CMtl;

class CBitPort : public CPort {
 public:
  CBitPort() = default;
  ~CBitPort() override;

  ErrorStatus Init(CDskTbl* table) override;
  ErrorStatus Render() override;
  void Fini() override;
  int IsValid() override;
  // "Bitmap '<name>', <width>x<height>", empty when not valid.
  void Info(std::string& text) override;

  CMtl* material() const { return material_; }

 protected:
  CMtl* material_ = nullptr;
};
