// The image dialog's OK rule.
#include "panorama/imagedlg_accept.h"

#include "panorama/paths.h"

OkDecision decideOk(ImageDialogList& list, bool multiSelect, const std::string& chosenPath,
                    const std::string& boxText) {
  OkDecision decision;
  if (!multiSelect) return decision;
  // The second OK on the offered set name: the list becomes the set's files.
  if (boxText.find('#') != std::string::npos) {
    const std::vector<std::string> files = filesOfSetName(chosenPath);
    if (files.size() >= 2) {
      const int32_t rotation = list.rotation();
      list.reset(pathFolder(chosenPath));
      list.setRotation(rotation);
      for (const std::string& file : files) list.addImageFile(file);
    }
    return decision;
  }
  if (list.count() != 1 || list.isPanorama() || list.images()[0].width == 0) return decision;
  const std::vector<std::string> files = findSequence(list.images()[0].file, true);
  if (files.size() == 1) return decision;
  decision.accept = false;
  decision.boxText = sequenceBoxText(files);
  return decision;
}
