// The source manager's stand-in against SANE's 'test' backend (a private
// configuration with two devices): identities, the device dialog, the sequence of
// states, capabilities, and pages read from the real backend.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/handles.h"
#include "platform/sane/globalmemory.h"
#include "platform/sane/headlessui.h"
#include "platform/sane/pagereader.h"
#include "platform/sane/saneoptions.h"
#include "platform/sane/sanesource.h"
#include "platform/sane/sourcemanager.h"
#include "platform/sane/tests/saneconfig.h"

using namespace lv::sane;

namespace {

// A field of 34 characters may be full with no terminating zero, so the length is capped at the
// field size instead of trusting strlen to stop.
std::string text(const char (&field)[34]) { return std::string(field, strnlen(field, sizeof field)); }

TEST(SaneSetUp, ThePrivateConfigurationListsBothTestDevices) {
  std::string config = lvtest::useTestSaneConfig();
  EXPECT_NE(config.back(), ':');
  // scanimage runs as a separate process, so it finds these two devices only if it inherits the
  // SANE_CONFIG_DIR set above.
  lvtest::RunResult listed = lvtest::runProgram({"/usr/bin/scanimage", "-L"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find("`test:0'"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("`test:1'"), std::string::npos) << listed.out;
}

// Gives a test a loaded and opened source manager with no source open yet. TearDown closes neither
// source nor manager, so a test that opens a source disables and closes it itself.
class SourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lvtest::useTestSaneConfig();
    // The manager is handed a pointer to a fixture member, which is why TearDown takes it back
    // before the fixture is destroyed.
    setSourceUserInterface(&ui);
    library = loadSourceManager();
    ASSERT_NE(library.entry, nullptr) << lastSourceManagerError();
    app.Id = 0;
    std::strcpy(app.ProductName, "tester");
    TW_HANDLE parent = 1;
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_SUCCESS);
  }
  void TearDown() override {
    freeSourceManager(library.handle);
    setSourceUserInterface(nullptr);
  }
  // Sends one triplet from app. A null destination addresses the manager, &source the device. The
  // result is just the return code; the reason for a failure has to be fetched with condition().
  TW_UINT16 call(TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 message, TW_MEMREF data) {
    return library.entry(&app, destination, group, dat, message, data);
  }
  // Asks the manager, even when the failing call went to the source. The status starts zeroed, so
  // a failed query would read as TWCC_SUCCESS and not match an expected error.
  TW_UINT16 condition() {
    TW_STATUS status{};
    call(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }
  // Wraps the value in a one-value container and offers it as the transfer count. The block stays
  // the caller's and is freed straight after the call, so the source must take the number during
  // the call and not keep the handle.
  TW_UINT16 setCount(TW_UINT16 type, TW_UINT32 value) {
    uint32_t block = lv::globalAlloc(sizeof(TW_ONEVALUE));
    auto* one = static_cast<TW_ONEVALUE*>(lv::globalLock(block));
    one->ItemType = type;
    one->Item = value;
    TW_CAPABILITY capability{CAP_XFERCOUNT, TWON_ONEVALUE, block};
    TW_UINT16 result = call(&source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    lv::globalFree(block);
    return result;
  }

  HeadlessSourceUI ui;
  SourceManagerLibrary library;
  TW_IDENTITY app{};
  TW_IDENTITY source{};
};

TEST_F(SourceManagerTest, TheDefaultSourceIsTheFirstDevice) {
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &source), TWRC_SUCCESS);
  EXPECT_EQ(text(source.ProductName), "test:0");
  EXPECT_EQ(text(source.Manufacturer), "Noname");
  EXPECT_EQ(text(source.ProductFamily), "frontend-tester");
  // The field lies at offset 50 of a record packed to 2 bytes. Unary plus passes the macro a plain
  // number instead of a reference to a field that may be misaligned, and turns the enumerator into
  // a plain integer too.
  EXPECT_EQ(+source.SupportedGroups, +DG_CONTROL_AND_IMAGE);
}

TEST_F(SourceManagerTest, TheDeviceDialogChoosesOrCancels) {
  ui.deviceToPick = "test:1";
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &source), TWRC_SUCCESS);
  EXPECT_EQ(text(source.ProductName), "test:1");
  ASSERT_EQ(ui.listedDevices.size(), 2u);
  EXPECT_EQ(ui.listedDevices[0].name, "test:0");
  EXPECT_EQ(ui.listedDevices[0].vendor, "Noname");
  EXPECT_EQ(ui.listedDevices[1].name, "test:1");
  // Asked again, the dialog starts on the chosen device.
  ui.deviceToPick = "nothing:9";
  // No listed device has this name, and the headless dialog then answers as if cancelled.
  // Preselection 1 is the list index of test:1, picked in the first round.
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &source), TWRC_CANCEL);
  EXPECT_EQ(ui.listedPreselection, 1);
  // Without dialogs there is no selection.
  setSourceUserInterface(nullptr);
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &source), TWRC_FAILURE);
}

// Walks up from open manager to open source to enabled source and back down, trying wrong calls on
// the way. A refused call must leave the state alone, or the orderly closing calls at the end
// would fail.
TEST_F(SourceManagerTest, CallsOutOfSequenceFailWithTheirCondition) {
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &source), TWRC_SUCCESS);
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
  // A second source at once is refused; the manager stays open while a source is.
  TW_IDENTITY other = source;
  // The copy has the same Id and name as the open source, so even reopening the same device counts
  // as a second connection.
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &other), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_MAXCONNECTIONS);
  TW_HANDLE parent = 1;
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_SEQERROR);

  // Accepted here and refused once the source is enabled, which ties the later refusal to the
  // state and not to the value.
  EXPECT_EQ(setCount(TWTY_INT16, 1), TWRC_SUCCESS);
  TW_USERINTERFACE interface{1, 1, 77};
  ASSERT_EQ(call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &interface), TWRC_SUCCESS);
  EXPECT_EQ(interface.ModalUI, 0);  // the scan dialog is modeless
  EXPECT_TRUE(ui.scanDialogOpen());
  EXPECT_EQ(ui.scanDialogParent(), 77u);
  // Enabled: no more negotiation, no second enable, no close before disabling.
  EXPECT_EQ(setCount(TWTY_INT16, 2), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_SEQERROR);
  EXPECT_EQ(call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &interface), TWRC_FAILURE);
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_SEQERROR);
  // No image is ready: information, transfer and end transfer are out of sequence.
  TW_IMAGEINFO_BUFFER info{};
  EXPECT_EQ(call(&source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
  // A call for a source that is not open.
  TW_IDENTITY stranger = source;
  stranger.Id += 5;
  // Disabling would be in sequence at this point, and just the Id differs, so the failure can come
  // only from the destination. The real disable below still succeeds, so the stranger's call
  // changed nothing.
  EXPECT_EQ(call(&stranger, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &interface), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_BADDEST);

  EXPECT_EQ(call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &interface), TWRC_SUCCESS);
  EXPECT_FALSE(ui.scanDialogOpen());
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
  // The same call was refused while the source was open; with the source closed first it now
  // succeeds.
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_SUCCESS);
}

TEST_F(SourceManagerTest, TheTransferCountIsCapabilityOne) {
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &source), TWRC_SUCCESS);
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
  struct Case {
    TW_UINT16 type;
    TW_UINT32 value;
    TW_UINT16 result;
    int kept;
  };
  // The rows share one open source, so a refused row keeps the count of the last accepted one,
  // here -1. As signed 16-bit numbers 0xFFFF is -1 and is accepted, while 0xFFFE is -2 and is
  // refused. The last row fails on its item type, since a count of 1 is valid.
  const Case cases[] = {
      {TWTY_INT16, 3, TWRC_SUCCESS, 3},      {TWTY_INT16, 0xFFFF, TWRC_SUCCESS, -1},
      {TWTY_UINT16, 5, TWRC_SUCCESS, 5},     {TWTY_UINT16, 0xFFFF, TWRC_SUCCESS, -1},
      {TWTY_INT16, 0, TWRC_FAILURE, -1},     {TWTY_INT16, 0xFFFE, TWRC_FAILURE, -1},
      {7, 1, TWRC_FAILURE, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(setCount(c.type, c.value), c.result);
    // For a get the roles turn round: the source allocates the container and fills in the handle,
    // and the caller frees it. The value is copied out first, so the checks below don't touch
    // freed memory.
    TW_CAPABILITY capability{CAP_XFERCOUNT, TWON_DONTCARE16, 0};
    ASSERT_EQ(call(&source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability), TWRC_SUCCESS);
    EXPECT_EQ(capability.ConType, TWON_ONEVALUE);
    TW_ONEVALUE one;
    std::memcpy(&one, lv::globalLock(capability.hContainer), sizeof one);
    lv::globalFree(capability.hContainer);
    EXPECT_EQ(one.ItemType, TWTY_INT16);
    // Item is 32 bits wide. Taking the low 16 as signed makes 0xFFFF compare equal to -1 whatever
    // the upper half holds.
    EXPECT_EQ(static_cast<TW_INT16>(one.Item), c.kept);
  }
  TW_CAPABILITY unknown{0x1101, TWON_DONTCARE16, 0};
  EXPECT_EQ(call(&source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &unknown), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_BADCAP);
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
}

TEST_F(SourceManagerTest, OnlyTheSourcesOwnNoticesAreItsEvents) {
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &source), TWRC_SUCCESS);
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
  TW_USERINTERFACE interface{1, 0, 5};
  ASSERT_EQ(call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &interface), TWRC_SUCCESS);
  ASSERT_TRUE(ui.pressClose());
  ASSERT_EQ(ui.posted.size(), 1u);
  lv::MSG notice = ui.posted.front();
  EXPECT_EQ(notice.hwnd, 5u);
  struct Case {
    const char* name;
    lv::MSG message;
    TW_UINT16 result;
    TW_UINT16 twainMessage;
  };
  // Addressed to window 5 like the notice itself, so a source that went by the window handle alone
  // would wrongly claim it.
  lv::MSG paint{5, lv::WM_PAINT, 0, 0, 0, {}};
  lv::MSG foreign = notice;
  foreign.lParam += 1;  // another source's notice
  const Case cases[] = {{"close request", notice, TWRC_DSEVENT, MSG_CLOSEDSREQ},
                        {"window message", paint, TWRC_NOTDSEVENT, MSG_NULL},
                        {"another source", foreign, TWRC_NOTDSEVENT, MSG_NULL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lv::MSG copy = c.message;
    // TWMessage starts as 0x55, which is neither expected answer, so the MSG_NULL rows prove that
    // the source writes the field even for messages it doesn't claim.
    TW_EVENT event{&copy, 0x55};
    EXPECT_EQ(call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), c.result);
    EXPECT_EQ(event.TWMessage, c.twainMessage);
  }
  // A close request is just a notice: the source stays enabled until the application disables it,
  // which is why this call still succeeds.
  EXPECT_EQ(call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &interface), TWRC_SUCCESS);
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
}

TEST(SaneMissing, ALibraryThatIsNotThereLoadsNothing) {
  setSaneLibraryName("libsane-not-installed.so.1");
  SourceManagerLibrary library = loadSourceManager();
  // The library name outlives this test, so it is put back at once for later tests that load SANE.
  setSaneLibraryName(kSaneLibrary);
  EXPECT_EQ(library.handle, nullptr);
  EXPECT_EQ(library.entry, nullptr);
  EXPECT_NE(lastSourceManagerError().find("libsane-not-installed"), std::string::npos);
}

// Pages straight from the backend, through SaneApi.
class SanePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lvtest::useTestSaneConfig();
    ASSERT_TRUE(loadSaneApi(kSaneLibrary, api));
    ASSERT_EQ(api.init(nullptr, nullptr), SANE_STATUS_GOOD);
    ASSERT_EQ(api.open("test:0", &device), SANE_STATUS_GOOD);
  }
  void TearDown() override {
    // The handle is still null if SetUp stopped before opening the device. The order matters:
    // close needs an initialised SANE, and both calls need the library still loaded.
    if (device) api.close(device);
    api.exit();
    unloadSaneApi(api);
  }
  // Applies the settings in the given order, since setting one SANE option can make another
  // available. They stay on the open device, so a later scan in the same test builds on them.
  ScannedPage scan(const std::vector<std::pair<std::string, std::string>>& settings) {
    SaneOptions options(api, device);
    for (const auto& [name, value] : settings) EXPECT_TRUE(options.set(name, value)) << name << "=" << value;
    ScannedPage page = readPage(api, device, {});
    // readPage doesn't cancel after a good page, and SANE needs the cancel to finish the scan
    // before options are set for the next one.
    api.cancel(device);
    return page;
  }
  SaneApi api;
  SANE_Handle device = nullptr;
};

TEST_F(SanePageTest, ThreePassColourEqualsOnePassColour) {
  ScannedPage single = scan({{"mode", "Color"}, {"test-picture", "Color pattern"}, {"resolution", "25"}});
  // Mode, picture and resolution carry over from the first scan. Green arrives first here, so the
  // pages match only if planes are placed by their frame type, not by order of arrival.
  ScannedPage three = scan({{"three-pass", "yes"}, {"three-pass-order", "GBR"}});
  ASSERT_EQ(single.status, SANE_STATUS_GOOD);
  ASSERT_EQ(three.status, SANE_STATUS_GOOD);
  EXPECT_EQ(three.format, SANE_FRAME_RGB);
  EXPECT_EQ(three.width, single.width);
  EXPECT_EQ(three.height, single.height);
  EXPECT_EQ(three.pixels, single.pixels);
}

TEST_F(SanePageTest, AHandScannerPageIsReadToItsEnd) {
  ScannedPage page = scan({{"hand-scanner", "yes"}, {"resolution", "25"}});
  ASSERT_EQ(page.status, SANE_STATUS_GOOD);
  EXPECT_GT(page.height, 0);
  // The height isn't announced in advance but follows from the bytes received, so this checks that
  // no partial line is left at the end.
  EXPECT_EQ(page.pixels.size(), static_cast<size_t>(page.height) * static_cast<size_t>(page.bytesPerLine));
}

TEST_F(SanePageTest, ASimulatedReadErrorEndsThePage) {
  if (lvtest::backendCancelHangsHere()) GTEST_SKIP() << "the backend's cancel may hang (LV_SANE_CANCEL_TESTS=1 runs this)";
  // One status per test: the backend's cancel may hang later scans of the same
  // process (see backendCancelHangsHere); jams and cancels are covered through CTwain.
  ScannedPage page = scan({{"read-return-value", "SANE_STATUS_IO_ERROR"}});
  EXPECT_EQ(page.status, SANE_STATUS_IO_ERROR);
  // The parameters are fetched before the first read, so they survive the error, while the pixels
  // already read are dropped.
  EXPECT_TRUE(page.hasParameters);
  EXPECT_TRUE(page.pixels.empty());
}

}  // namespace
