// Printing through the toolkit: a printout whose pages are the slices the print job lays
// out, each stretched onto its page.
#include "viewer/print_view.h"

#include <wx/bitmap.h>
#include <wx/cmndata.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>
#include <wx/print.h>

#include <cstring>

#include "core/trace.h"
#include "filelib/image.h"
#include "platform/notice.h"
#include "viewer/printjob.h"

namespace {

wxPrintData& printData() {
  static wxPrintData data;
  return data;
}

class PanoramaPrintout final : public wxPrintout {
 public:
  // checked: a job whose image the module has already confirmed (Check).
  PanoramaPrintout(const PrintJob& checked, bool preview) : wxPrintout("Lumivex"), job_(checked), preview_(preview) {}

  void OnPreparePrinting() override {
    int width = 0, height = 0;
    GetPageSizePixels(&width, &height);
    prepared_ = job_.Layout(width, height);
  }
  // Never a page range without pages (the toolkit stops on that with an assertion): a
  // job that could not be laid out has one page and fails to begin instead.
  void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
    *minPage = *from = 1;
    *maxPage = *to = prepared_ ? job_.pages() : 1;
  }
  bool HasPage(int page) override { return prepared_ && page >= 1 && page <= job_.pages(); }
  bool OnBeginDocument(int startPage, int endPage) override {
    if (!prepared_ || !wxPrintout::OnBeginDocument(startPage, endPage)) return false;
    // The image to print is asked for once, before the first page.
    fetched_ = job_.Fetch(preview_);
    return fetched_;
  }
  bool OnPrintPage(int page) override {
    wxDC* dc = GetDC();
    if (!dc || !fetched_) return false;
    const PrintSlice slice = job_.slice(page);
    const CImage& image = *job_.image();
    const int width = static_cast<int>(slice.right - slice.left), height = image.height;
    if (width <= 0) return false;
    wxImage part(width, height, false);
    for (int y = 0; y < height; ++y)
      std::memcpy(part.GetData() + static_cast<size_t>(y) * width * 3,
                  image.pixels + (static_cast<size_t>(y) * image.width + static_cast<size_t>(slice.left)) * 3,
                  static_cast<size_t>(width) * 3);
    int pageWidth = 0, pageHeight = 0;
    dc->GetSize(&pageWidth, &pageHeight);
    const SlicePlacement placement = job_.placement(page, pageWidth, pageHeight);
    if (placement.scale <= 0) return false;
    dc->SetUserScale(placement.scale, placement.scale);
    dc->DrawBitmap(wxBitmap(part), 0, 0);
    dc->SetUserScale(1.0, 1.0);
    return true;
  }

 private:
  PrintJob job_;
  bool preview_;
  bool prepared_ = false;
  bool fetched_ = false;
};

// The module is asked for its image before any dialog: with nothing to print (it has
// said why) no print dialog is shown and no printout starts; then the default printer.
bool checkedJob(PrintJob& job) {
  switch (job.Check(printData().IsOk())) {
    case PrintJob::Result::Ok: return true;
    case PrintJob::Result::NoPrinter:
      lv::messageBox("Could not detect default printer...", "", lv::MB_OK | lv::MB_ICONSTOP);
      return false;
    case PrintJob::Result::NoImage: return false;
  }
  return false;
}

}  // namespace

void RunPrintCommand(wxWindow* frame, QXRManager* bus, int id) {
  if (!bus) return;
  switch (id) {
    case 57606: {
      wxPageSetupDialogData setup(printData());
      wxPageSetupDialog dialog(frame, &setup);
      if (dialog.ShowModal() == wxID_OK) printData() = dialog.GetPageSetupDialogData().GetPrintData();
      break;
    }
    case 57607: {
      PrintJob job(*bus);
      if (!checkedJob(job)) return;
      wxPrintDialogData dialogData(printData());
      dialogData.EnablePageNumbers(false);
      dialogData.EnableSelection(false);
      dialogData.EnablePrintToFile(false);
      wxPrinter printer(&dialogData);
      PanoramaPrintout printout(job, false);
      if (printer.Print(frame, &printout, true)) printData() = printer.GetPrintDialogData().GetPrintData();
      break;
    }
    case 57609: {
      traceLog("FilePrintPreview\n");
      PrintJob job(*bus);
      if (!checkedJob(job)) return;
      auto* preview = new wxPrintPreview(new PanoramaPrintout(job, true), new PanoramaPrintout(job, false),
                                         &printData());
      if (!preview->IsOk()) {
        delete preview;
        return;
      }
      auto* window = new wxPreviewFrame(preview, frame, "Print Preview");
      window->Initialize();
      window->Show();
      break;
    }
    default: break;
  }
}
