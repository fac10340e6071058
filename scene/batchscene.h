#pragma once
// The scene holder of a run without a document (batch mode, tools, tests). Every
// ":MAIN.ATTACH" hands over a new table; with no document to take it, this holder
// keeps the newest one and frees the one before, so that tables do not pile up from
// group to group. It is also where a merge finds the scene that is current.
#include <cstdint>

#include "core/hostservices.h"

class CDskTbl;

class BatchSceneHolder : public lv::HostServices {
 public:
  BatchSceneHolder() = default;
  BatchSceneHolder(const BatchSceneHolder&) = delete;
  BatchSceneHolder& operator=(const BatchSceneHolder&) = delete;
  ~BatchSceneHolder() override;  // frees the table it still holds

  void attachTable(uint32_t tableHandle) override;

  // The table held now (null when none), and how many tables were handed over.
  CDskTbl* current() const;
  int attachedCount() const { return attached_; }

 private:
  void release();

  uint32_t handle_ = 0;
  int attached_ = 0;
};
