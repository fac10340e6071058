#pragma once
// What OK does in the image dialog. With multiple selection, one plain image that starts
// a numbered sequence is not taken alone at once: the dialog stays open with the file
// box showing the sequence's set name, and a second OK takes the whole set.
#include <string>

#include "panorama/imagedlg_list.h"

struct OkDecision {
  bool accept = true;
  std::string boxText;  // the file box's text while the dialog stays open
};

// chosenPath: the path the file box names; boxText: the box's text now. On acceptance
// of a numbered set name the list is rebuilt from the sequence's files.
OkDecision decideOk(ImageDialogList& list, bool multiSelect, const std::string& chosenPath,
                    const std::string& boxText);
