// CTwain against a scripted source manager: the identity it sends, the calls and their
// order, status reading after failures, the transfer-count retry, the transfer loop's
// answers to each return code, the written bitmap files, and the end of a set at 99.
#include <cstring>
#include <deque>
#include <functional>

#include "platform/sane/globalmemory.h"
#include "viewer/tests/twain_fixture.h"

namespace {

// One call as the entry point saw it. Pointers are reduced to plain values here because the
// structures they point to belong to the caller and may be gone when a test reads the log.
struct Call {
  TW_UINT32 group;
  TW_UINT16 dat;
  TW_UINT16 message;
  bool toSource;
  TW_UINT16 itemType = 0;  // of a one-value container that was set
  TW_UINT32 item = 0;
};

// One image the fake source offers: what the transfer answers and the bitmap it hands.
struct FakeImage {
  // The bitmap is handed over only with this default answer, so a cancelled or failed image can
  // leave it empty.
  TW_UINT16 transfer = TWRC_XFERDONE;
  std::vector<uint8_t> bitmap;
  // Answer to the image information request that comes before the transfer. A failure here tests
  // the loop without the transfer being reached.
  TW_UINT16 info = TWRC_SUCCESS;
};

// The whole state of the scripted manager. The entry point is a plain function without a context
// argument, so the state sits in one global object, which SetUp replaces before each test.
struct FakeManager {
  std::vector<Call> calls;
  std::deque<FakeImage> images;
  TW_UINT16 condition = 0;
  TW_IDENTITY app{};
  TW_HANDLE parent = 0;
  // Answers for particular calls (group, dat, message), tried before the defaults.
  std::function<int(const Call&, TW_MEMREF)> override;
  // Value a capability query returns, packed as a signed 16-bit item in a fresh container.
  int queryValue = 0;
  // Makes the pending count read 0xFFFF, the protocol's way of saying that more images follow but
  // their number is unknown, until the queue is empty.
  bool reportUnknownPending = false;
  int loads = 0;
  int frees = 0;
};
FakeManager fake;
// Only its address is used, as a library handle that is not null.
int fakeLibrary;

// Stands in for the manager's single entry point. A call is logged first, then offered to the
// override, and then given its default effect, so calls the override refuses still show up in the
// log.
TW_UINT16 fakeEntry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dat,
                    TW_UINT16 message, TW_MEMREF data) {
  Call call{group, dat, message, destination != nullptr};
  // Status requests are answered ahead of the override. A test can thus fail every other call and
  // still let the condition code be read.
  if (dat == DAT_STATUS) {
    static_cast<TW_STATUS*>(data)->ConditionCode = fake.condition;
    fake.calls.push_back(call);
    return TWRC_SUCCESS;
  }
  // The container is decoded before the call is logged, so that both the log and an override can
  // tell a signed set from an unsigned one.
  if (dat == DAT_CAPABILITY && message == MSG_SET) {
    TW_ONEVALUE one;
    std::memcpy(&one, lv::globalLock(static_cast<TW_CAPABILITY*>(data)->hContainer), sizeof one);
    call.itemType = one.ItemType;
    call.item = one.Item;
  }
  fake.calls.push_back(call);
  // Success is 0, so an override needs a negative value to say it has no answer. An answer of 0 or
  // more also skips the defaults below: no identity is filled in and no image leaves the queue.
  if (fake.override) {
    int answer = fake.override(call, data);
    if (answer >= 0) return static_cast<TW_UINT16>(answer);
  }
  if (dat == DAT_PARENT && message == MSG_OPENDSM) {
    fake.app = *origin;
    fake.parent = *static_cast<TW_HANDLE*>(data);
  }
  if (dat == DAT_IDENTITY && (message == MSG_GETDEFAULT || message == MSG_USERSELECT))
    std::strcpy(static_cast<TW_IDENTITY*>(data)->ProductName, "fake");
  // The block allocated here passes to the caller, who has to free it. One left behind raises the
  // handle count that TearDown compares.
  if (dat == DAT_CAPABILITY && message == MSG_GET) {
    auto* capability = static_cast<TW_CAPABILITY*>(data);
    capability->hContainer = lv::globalAlloc(sizeof(TW_ONEVALUE));
    TW_ONEVALUE one{TWTY_INT16, static_cast<TW_UINT32>(fake.queryValue)};
    std::memcpy(lv::globalLock(capability->hContainer), &one, sizeof one);
  }
  // A WM_USER message plays the part of the source's own event and carries the TWAIN message in
  // wParam. Other window messages are reported as not belonging to the source.
  if (dat == DAT_EVENT) {
    auto* event = static_cast<TW_EVENT*>(data);
    const auto* m = static_cast<const lv::MSG*>(event->pEvent);
    if (m->message != lv::WM_USER) return TWRC_NOTDSEVENT;
    event->TWMessage = static_cast<TW_UINT16>(m->wParam);
    return TWRC_DSEVENT;
  }
  if (dat == DAT_IMAGEINFO) {
    if (fake.images.empty()) return TWRC_FAILURE;
    return fake.images.front().info;
  }
  // The image stays at the front of the queue until the end-of-transfer call, so the information
  // request and the transfer speak of the same image.
  if (dat == DAT_IMAGENATIVEXFER) {
    FakeImage& image = fake.images.front();
    // Ownership of the block goes to the caller together with the done code. With other codes the
    // caller's handle is left untouched.
    if (image.transfer == TWRC_XFERDONE) {
      TW_HANDLE block = lv::globalAlloc(image.bitmap.size());
      std::memcpy(lv::globalLock(block), image.bitmap.data(), image.bitmap.size());
      *static_cast<TW_HANDLE*>(data) = block;
    }
    return image.transfer;
  }
  // A reset drops the whole queue, while ending a transfer drops one image whatever its outcome
  // was. With three images queued, the first end-of-transfer call reports 2, the next 1 and the
  // last 0.
  if (dat == DAT_PENDINGXFERS) {
    auto* pending = static_cast<TW_PENDINGXFERS*>(data);
    if (message == MSG_RESET) fake.images.clear();
    if (message == MSG_ENDXFER && !fake.images.empty()) fake.images.pop_front();
    pending->Count = fake.images.empty() ? 0 : fake.reportUnknownPending ? 0xFFFF : fake.images.size();
  }
  return TWRC_SUCCESS;
}

lv::sane::SourceManagerLibrary loadFake() {
  ++fake.loads;
  return {&fakeLibrary, &fakeEntry};
}
// A library that loads but lacks the entry point. The handle is real, so the loader's user still
// has to give it back through freeFake.
lv::sane::SourceManagerLibrary loadWithoutEntry() {
  ++fake.loads;
  return {&fakeLibrary, nullptr};
}
lv::sane::SourceManagerLibrary loadNothing() { return {}; }
void freeFake(void*) { ++fake.frees; }

// A bitmap block: header (biSize bytes, the usual fields), table, pixels.
std::vector<uint8_t> bitmap(uint32_t headerSize, int width, int height, int bits, uint32_t colorsUsed,
                            uint32_t sizeImage, size_t tableBytes, size_t pixelBytes) {
  // The block starts zeroed, so header fields that are not put below, such as the compression at
  // offset 16, read as 0.
  std::vector<uint8_t> block(headerSize + tableBytes + pixelBytes);
  // The size of the argument decides how many bytes are written, which is why the calls below fix
  // their types: a plain int at offset 12 would run over the bit count at 14.
  auto put = [&](size_t offset, auto value) { std::memcpy(block.data() + offset, &value, sizeof value); };
  put(0, headerSize);
  put(4, int32_t{width});
  put(8, int32_t{height});
  put(12, uint16_t{1});
  put(14, static_cast<uint16_t>(bits));
  put(20, sizeImage);
  put(32, colorsUsed);
  // A varying pattern instead of zeros lets a shifted or truncated copy show up in the comparison.
  // With a 40-byte header the first byte is 280 cut to 8 bits, 24.
  for (size_t i = headerSize; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  return block;
}

// Rows are padded to 4 bytes: width 4 and height 2 give 8 pixel bytes, and a single pixel still
// takes 4. Colour count and image size are left at 0, so the code under test has to derive both.
std::vector<uint8_t> grey(int width = 4, int height = 2) {
  return bitmap(40, width, height, 8, 0, 0, 1024, static_cast<size_t>((width + 3) / 4 * 4 * height));
}

class TwainManagerTest : public TwainFixture {
 protected:
  void SetUp() override {
    TwainFixture::SetUp();
    fake = FakeManager{};
    // Counted before the CTwain exists, so that whatever it allocates or takes over has to be gone
    // again in TearDown.
    handlesBefore = lvHandleCount();
    twain = std::make_unique<CTwain>(&bus, TwainManagerLoader{&loadFake, &freeFake});
    ASSERT_EQ(twain->LoadManager(window), 1);
    folder = twain->TwainFolder();
  }
  void TearDown() override {
    // The object is destroyed before the handles are counted, since it may still hold some, and
    // before the base class takes down what it was built on.
    twain.reset();
    EXPECT_EQ(lvHandleCount(), handlesBefore);  // every block handed over was freed
    TwainFixture::TearDown();
  }
  // The source says an image is ready; the frame's filter hands the notice over.
  void imagesReady(std::vector<FakeImage> images) {
    // The queue is filled before the acquire, and the log is cleared after it, so the calls a test
    // sees afterwards are those of the transfer loop. The loop has finished when FilterEvent
    // returns, so results can be checked at once.
    fake.images.assign(images.begin(), images.end());
    ASSERT_EQ(twain->StartAcquire(1), 1);
    lv::MSG ready{window, lv::WM_USER, MSG_XFERREADY, 0, 0, {}};
    fake.calls.clear();
    twain->FilterEvent(&ready);
  }
  std::vector<TW_UINT16> messagesOf(TW_UINT16 dat) const {
    std::vector<TW_UINT16> out;
    for (const Call& c : fake.calls)
      if (c.dat == dat) out.push_back(c.message);
    return out;
  }

  std::unique_ptr<CTwain> twain;
  std::string folder;
  uint32_t handlesBefore = 0;
};

TEST_F(TwainManagerTest, TheApplicationIdentityGoesToTheManager) {
  const TW_IDENTITY& id = fake.app;
  // The unary plus makes a temporary value. EXPECT_EQ takes its arguments by reference, which a
  // field of a packed structure may not allow.
  EXPECT_EQ(+id.Id, 0u);
  EXPECT_EQ(id.Version.MajorNum, 3);
  EXPECT_EQ(id.Version.MinorNum, 5);
  EXPECT_EQ(id.Version.Language, 13);
  EXPECT_EQ(id.Version.Country, 1);
  EXPECT_STREQ(id.Version.Info, "3.5");
  EXPECT_EQ(id.ProtocolMajor, 1);
  EXPECT_EQ(id.ProtocolMinor, 8);
  EXPECT_EQ(+id.SupportedGroups, 3u);
  EXPECT_STREQ(id.Manufacturer, "QXR");
  EXPECT_STREQ(id.ProductFamily, "Generic");
  EXPECT_STREQ(id.ProductName, "ImgIntake");
  EXPECT_EQ(fake.parent, window);
  EXPECT_TRUE(twain->managerReady());
  // Loading again keeps what is loaded.
  EXPECT_EQ(twain->LoadManager(window), 1);
  EXPECT_EQ(fake.loads, 1);
}

TEST_F(TwainManagerTest, WithoutAManagerNothingLoadsAndEveryCallFails) {
  struct Case {
    const char* name;
    TwainManagerLoader loader;
    uint32_t parent;
    int frees;
  };
  // A live handle of another type: it passes as a handle but not as a window, which a made-up
  // number would not test.
  int notAWindow = 0;
  uint32_t other = lvHandleCreate(&notAWindow, LV_HANDLE_TEST);
  // The last number is how often the library must be given back. It is 1 where a library was
  // loaded and then found without its entry point.
  const Case cases[] = {{"no library", {&loadNothing, &freeFake}, window, 0},
                        {"no entry point", {&loadWithoutEntry, &freeFake}, window, 1},
                        {"parent is no window", {&loadFake, &freeFake}, other, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake = FakeManager{};
    CTwain unloaded(&bus, c.loader);
    EXPECT_EQ(unloaded.LoadManager(c.parent), 0);
    EXPECT_FALSE(unloaded.isLoaded());
    EXPECT_EQ(fake.frees, c.frees);
    TW_IDENTITY source{};
    EXPECT_EQ(unloaded.CallManager(nullptr, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &source), 0);
    EXPECT_EQ(unloaded.lastReturnCode(), TWRC_FAILURE);
    EXPECT_EQ(unloaded.ChooseSource(), 0);
    EXPECT_EQ(unloaded.StartAcquire(1), 0);
    // This matters most in the last row, where a working entry point exists and would have logged
    // any call that slipped through.
    EXPECT_TRUE(fake.calls.empty());
  }
  lvHandleRelease(other, LV_HANDLE_TEST);
}

TEST_F(TwainManagerTest, AFailedCallReadsTheStatusFromTheSameEnds) {
  fake.condition = TWCC_SEQERROR;
  // Mixing the code with -1 makes the result an int, so -1 stays negative and lets the other calls
  // reach their defaults.
  fake.override = [](const Call& c, TW_MEMREF) { return c.dat == DAT_IDENTITY ? TWRC_FAILURE : -1; };
  fake.calls.clear();
  EXPECT_EQ(twain->DefaultSource(), 0);
  // Exactly the failed call and one status request. The failed call had no source as its
  // destination, so the status is asked of the manager too.
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[1].dat, DAT_STATUS);
  EXPECT_EQ(fake.calls[1].group, DG_CONTROL);
  EXPECT_EQ(fake.calls[1].message, MSG_GET);
  EXPECT_FALSE(fake.calls[1].toSource);
  EXPECT_EQ(twain->lastStatus().ConditionCode, TWCC_SEQERROR);
  EXPECT_FALSE(twain->sourceChosen());
}

TEST_F(TwainManagerTest, TheTransferCountIsRetriedUnsignedAfterCheckStatus) {
  ASSERT_EQ(twain->OpenSource(), 1);
  fake.queryValue = 1;
  // Only the signed set is refused. The query and the unsigned set fall through to the defaults,
  // so the second attempt succeeds.
  fake.override = [](const Call& c, TW_MEMREF) {
    return c.dat == DAT_CAPABILITY && c.message == MSG_SET && c.itemType == TWTY_INT16 ? TWRC_CHECKSTATUS : -1;
  };
  fake.calls.clear();
  EXPECT_EQ(twain->SetTransferCount(1), 1);
  std::vector<Call> capability;
  for (const Call& c : fake.calls)
    if (c.dat == DAT_CAPABILITY) capability.push_back(c);
  ASSERT_EQ(capability.size(), 3u);
  EXPECT_EQ(capability[0].message, MSG_SET);
  EXPECT_EQ(capability[0].itemType, TWTY_INT16);
  EXPECT_EQ(capability[0].item, 1u);
  EXPECT_EQ(capability[1].message, MSG_GET);
  EXPECT_EQ(capability[2].message, MSG_SET);
  EXPECT_EQ(capability[2].itemType, TWTY_UINT16);
  EXPECT_EQ(twain->transferCount(), 1);

  // A plain failure is not retried.
  fake.override = [](const Call& c, TW_MEMREF) { return c.dat == DAT_CAPABILITY ? TWRC_FAILURE : -1; };
  // The override now fails the query as well, so a single set in the log shows that neither the
  // query nor a second set was tried.
  fake.calls.clear();
  EXPECT_EQ(twain->SetTransferCount(4), 0);
  EXPECT_EQ(messagesOf(DAT_CAPABILITY), std::vector<TW_UINT16>{MSG_SET});
}

TEST_F(TwainManagerTest, BitmapFilesTakeTheHeaderAsItIsMeasured) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    int bits;
    uint32_t offset;
    uint32_t pixelBytes;
  };
  // The pixels start after the 14-byte file header, the block's own header and the colour table:
  // 14 + 40 + 1024 = 1078 for 256 colours. A colour count of 0 at 8 bits means the full 256
  // entries, hence the same 1078, while 16 colours give 14 + 40 + 64 = 118. For the image size of
  // 0, a row of 5 pixels at 24 bits is 15 bytes, padded to 16, and 3 rows make 48.
  const Case cases[] = {
      {"8 bits, 256 colours", bitmap(40, 4, 2, 8, 256, 8, 1024, 8), 8, 54 + 1024, 8},
      {"8 bits, colours 0", bitmap(40, 4, 2, 8, 0, 8, 1024, 8), 8, 40 + 1038, 8},
      {"4 bits, 16 colours", bitmap(40, 8, 2, 4, 16, 8, 64, 8), 4, 54 + 64, 8},
      {"8 bits, 16 colours", bitmap(40, 4, 2, 8, 16, 8, 64, 8), 8, 54 + 64, 8},
      {"image size 0", bitmap(40, 5, 3, 24, 0, 0, 0, 48), 24, 54, 48},
      {"108-byte header", bitmap(108, 4, 2, 8, 0, 0, 1024, 8), 8, 108 + 1038, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row writes the same file name, so an old file would otherwise pass for the new one.
    std::filesystem::remove_all(folder);
    imagesReady({FakeImage{TWRC_XFERDONE, c.block}});
    std::string file = folder + "$$$Twain01.bmp";
    std::string bytes = lvtest::readFile(file);
    ASSERT_EQ(bytes.size(), c.offset + c.pixelBytes);
    uint32_t size, offset;
    // The file header keeps the file size at offset 2 and the start of the pixels at offset 10.
    // Neither is aligned, so both are copied out.
    std::memcpy(&size, bytes.data() + 2, 4);
    std::memcpy(&offset, bytes.data() + 10, 4);
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(offset, c.offset);
    // After the file header: the block's header, table and pixels as they were.
    EXPECT_EQ(bytes.substr(14), std::string(c.block.begin(), c.block.begin() + (bytes.size() - 14)));
    int32_t width, height;
    std::memcpy(&width, c.block.data() + 4, 4);
    std::memcpy(&height, c.block.data() + 8, 4);
    EXPECT_EQ(pilCheck({"header", file, std::to_string(c.bits), std::to_string(c.offset), std::to_string(width),
                        std::to_string(height)}),
              "");
    EXPECT_EQ(announcements().back(), folder + "$$$Twain01#1.bmp");
    // An acquire fails while the source is enabled, so each row has to disable it for the next.
    ASSERT_EQ(twain->DisableSource(), 1);
  }
}

TEST_F(TwainManagerTest, OnlyWrittenImagesAreNumberedAndAnnounced) {
  // The second bitmap's header claims more pixels than its block holds.
  std::vector<uint8_t> broken = bitmap(40, 400, 400, 24, 0, 0, 0, 16);
  imagesReady({FakeImage{TWRC_XFERDONE, grey()}, FakeImage{TWRC_XFERDONE, broken}, FakeImage{TWRC_XFERDONE, grey(8, 3)}});
  EXPECT_EQ(filesIn(folder), numberedFiles(1, 2));
  EXPECT_EQ(twain->imageCount(), 2);
  EXPECT_EQ(announcements(), std::vector<std::string>{folder + "$$$Twain01#2.bmp"});
  // The third image took the second number.
  EXPECT_EQ(pilCheck({"header", folder + "$$$Twain02.bmp", "8", "1078", "8", "3"}), "");
}

// The source stays enabled after its transfers: a new acquire request then fails, and
// its counter starts again at 0 all the same.
TEST_F(TwainManagerTest, AnAcquireWhileTheSourceIsEnabledFailsAndResetsTheCounter) {
  imagesReady({FakeImage{TWRC_XFERDONE, grey()}, FakeImage{TWRC_XFERDONE, grey(8, 3)}});
  ASSERT_EQ(twain->imageCount(), 2);
  // No override is set and the fake accepts every call an acquire makes, so this refusal comes
  // from CTwain itself.
  EXPECT_EQ(twain->StartAcquire(1), 0);
  EXPECT_EQ(twain->imageCount(), 0);
}

// The whole round without the real backend's reader thread: an enabled source refuses
// the transfer count as out of sequence, the counter restarts all the same, and once
// the source is closed the next acquisition numbers its images from one again,
// writing over the first set's files.
TEST_F(TwainManagerTest, ASecondAcquireAfterClosingRestartsAtOne) {
  imagesReady({FakeImage{TWRC_XFERDONE, grey()}, FakeImage{TWRC_XFERDONE, grey()}});
  ASSERT_EQ(twain->imageCount(), 2);
  ASSERT_TRUE(twain->sourceEnabled());
  // An enabled source answers a capability with the sequence error.
  fake.override = [](const Call& c, TW_MEMREF) {
    if (c.dat != DAT_CAPABILITY || c.message != MSG_SET) return -1;
    // Set before the failure is returned, because the status request that follows reads it.
    fake.condition = TWCC_SEQERROR;
    // The braces make this an int like the other return, as a lambda without a declared result
    // type needs both to agree.
    return int{TWRC_FAILURE};
  };
  EXPECT_EQ(twain->StartAcquire(1), 0);
  EXPECT_EQ(twain->imageCount(), 0);
  EXPECT_EQ(twain->lastStatus().ConditionCode, TWCC_SEQERROR);
  fake.override = nullptr;
  fake.condition = 0;

  lv::MSG close{window, lv::WM_USER, MSG_CLOSEDSREQ, 0, 0, {}};
  twain->FilterEvent(&close);
  ASSERT_FALSE(twain->sourceEnabled());

  // This image has another size than those of the first set, so the header check below can tell
  // whose data the file holds.
  imagesReady({FakeImage{TWRC_XFERDONE, grey(8, 3)}});
  EXPECT_EQ(twain->imageCount(), 1);
  // Announcements add up over a test, so the first set's name comes before the second's. The extra
  // parentheses keep the macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ(announcements(), (std::vector<std::string>{folder + "$$$Twain01#2.bmp", folder + "$$$Twain01#1.bmp"}));
  // The first file holds the second set's image now.
  EXPECT_EQ(pilCheck({"header", folder + "$$$Twain01.bmp", "8", "1078", "8", "3"}), "");
}

TEST_F(TwainManagerTest, TheLoopAnswersEachReturnCode) {
  struct Case {
    const char* name;
    std::vector<FakeImage> images;
    std::vector<std::string> files;
    std::vector<std::string> announced;
    std::vector<TW_UINT16> pendingCalls;
  };
  FakeImage cancelled{TWRC_CANCEL, {}};
  FakeImage failed{TWRC_FAILURE, {}};
  // Its transfer would succeed, so the missing second file shows that the loop stopped at the
  // information request.
  FakeImage noInfo{TWRC_XFERDONE, grey(), TWRC_FAILURE};
  const std::string set2 = "$$$Twain01#2.bmp";
  // A cancelled image is ended like a finished one but takes no number. In the failed row, image 1
  // is written and ended, image 2 fails, and the reset also drops image 3. The file already
  // written stays, yet the set is not announced.
  const Case cases[] = {
      {"three images", {{TWRC_XFERDONE, grey()}, {TWRC_XFERDONE, grey()}, {TWRC_XFERDONE, grey()}},
       numberedFiles(1, 3), {"$$$Twain01#3.bmp"}, {MSG_ENDXFER, MSG_ENDXFER, MSG_ENDXFER}},
      {"a cancelled transfer goes on", {{TWRC_XFERDONE, grey()}, cancelled, {TWRC_XFERDONE, grey()}},
       numberedFiles(1, 2), {set2}, {MSG_ENDXFER, MSG_ENDXFER, MSG_ENDXFER}},
      {"a failed transfer resets", {{TWRC_XFERDONE, grey()}, failed, {TWRC_XFERDONE, grey()}},
       numberedFiles(1, 1), {}, {MSG_ENDXFER, MSG_RESET}},
      {"failed image information resets", {{TWRC_XFERDONE, grey()}, noInfo}, numberedFiles(1, 1), {},
       {MSG_ENDXFER, MSG_RESET}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    // The list is not cleared between rows, so the names already there are counted and cut off
    // below.
    size_t before = announcements().size();
    imagesReady(c.images);
    EXPECT_EQ(filesIn(folder), c.files);
    std::vector<std::string> names = announcements();
    names.erase(names.begin(), names.begin() + static_cast<long>(before));
    std::vector<std::string> expected;
    for (const std::string& n : c.announced) expected.push_back(folder + n);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(messagesOf(DAT_PENDINGXFERS), c.pendingCalls);
    // Image information is asked once per image, never again after a failure.
    EXPECT_LE(messagesOf(DAT_IMAGEINFO).size(), c.images.size());
    ASSERT_EQ(twain->DisableSource(), 1);
  }
}

// A class that answers AcceptImage from a script.
class ChoosyTwain : public CTwain {
 public:
  using CTwain::CTwain;
  // One answer is used up per image asked about, so a script must cover each image the loop
  // reaches. As the test below shows, 0 takes the image, 1 skips it and 2 ends the acquisition.
  std::deque<int> answers;
  int mayClose = 1;
  int AcceptImage(const TW_IMAGEINFO*) override {
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  int MayClose() override { return mayClose; }
};

TEST_F(TwainManagerTest, SkippedAndStoppedImages) {
  ChoosyTwain choosy(&bus, TwainManagerLoader{&loadFake, &freeFake});
  ASSERT_EQ(choosy.LoadManager(window), 1);
  lv::MSG ready{window, lv::WM_USER, MSG_XFERREADY, 0, 0, {}};

  fake.images.assign(3, FakeImage{TWRC_XFERDONE, grey()});
  // The first and third images are taken. The skipped one uses no number, so the files are 01 and
  // 02.
  choosy.answers = {0, 1, 0};
  ASSERT_EQ(choosy.StartAcquire(1), 1);
  choosy.FilterEvent(&ready);
  EXPECT_EQ(filesIn(folder), numberedFiles(1, 2));
  EXPECT_EQ(announcements(), std::vector<std::string>{folder + "$$$Twain01#2.bmp"});

  ASSERT_EQ(choosy.DisableSource(), 1);
  std::filesystem::remove_all(folder);
  fake.images.assign(3, FakeImage{TWRC_XFERDONE, grey()});
  // Two answers are enough for three images, because the stop at the second resets the queue
  // before the third is asked about.
  choosy.answers = {0, 2};
  fake.calls.clear();
  ASSERT_EQ(choosy.StartAcquire(1), 1);
  choosy.FilterEvent(&ready);
  EXPECT_EQ(filesIn(folder), numberedFiles(1, 1));
  EXPECT_EQ(messagesOf(DAT_PENDINGXFERS), (std::vector<TW_UINT16>{MSG_ENDXFER, MSG_RESET}));
  // The one name is from the first round; a stopped set is not announced, although its first file
  // was written.
  EXPECT_EQ(announcements().size(), 1u);  // nothing more

  // A close request the class refuses leaves the source open; one it allows closes it.
  lv::MSG close{window, lv::WM_USER, MSG_CLOSEDSREQ, 0, 0, {}};
  choosy.mayClose = 0;
  choosy.FilterEvent(&close);
  EXPECT_TRUE(choosy.sourceEnabled());
  choosy.mayClose = 1;
  fake.calls.clear();
  choosy.FilterEvent(&close);
  EXPECT_FALSE(choosy.sourceEnabled());
  EXPECT_FALSE(choosy.sourceReady());
  EXPECT_EQ(messagesOf(DAT_USERINTERFACE), std::vector<TW_UINT16>{MSG_DISABLEDS});
  EXPECT_EQ(messagesOf(DAT_IDENTITY), std::vector<TW_UINT16>{MSG_CLOSEDS});
}

TEST_F(TwainManagerTest, AnAcquisitionStopsAtNinetyNineImages) {
  fake.reportUnknownPending = true;
  imagesReady(std::vector<FakeImage>(100, FakeImage{TWRC_XFERDONE, grey(1, 1)}));
  EXPECT_EQ(filesIn(folder), numberedFiles(1, 99));
  EXPECT_EQ(twain->imageCount(), 99);
  EXPECT_EQ(announcements(), std::vector<std::string>{folder + "$$$Twain01#99.bmp"});
  std::vector<TW_UINT16> pending = messagesOf(DAT_PENDINGXFERS);
  // Each of the 99 images is ended once. The hundredth is still pending then, and the final reset
  // discards it, which makes 100 calls.
  ASSERT_EQ(pending.size(), 100u);
  EXPECT_EQ(pending.back(), MSG_RESET);
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_NE(notices()[0].find("99"), std::string::npos);
}

TEST_F(TwainManagerTest, ASetNameTooLongForTheBusIsNotAnnounced) {
  // A temporary folder whose path leaves no room in a 255-byte message string.
  std::string deep = temp.path() + std::string(120, 'a') + "/" + std::string(120, 'b') + "/";
  std::filesystem::create_directories(deep);
  setenv("TMPDIR", deep.c_str(), 1);
  imagesReady({FakeImage{TWRC_XFERDONE, grey()}});
  // The file is still written and counted; only the announcement is dropped, and a notice takes
  // its place.
  EXPECT_EQ(twain->imageCount(), 1);
  EXPECT_EQ(announcements(), std::vector<std::string>{});
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_NE(notices()[0].find("too long"), std::string::npos);
  // Whatever the bus had queued is whole: no message without its name.
  for (const RecordedDelivery& d : recorder->deliveries) EXPECT_NE(d.path, "MAIN.FILE.LOAD");
}

TEST_F(TwainManagerTest, MessagesThatAreNotTheSourcesGoNowhere) {
  fake.images.assign(1, FakeImage{TWRC_XFERDONE, grey()});
  // Before the source is enabled the filter does not call the manager at all.
  lv::MSG paint{window, lv::WM_PAINT, 0, 0, 0, {}};
  fake.calls.clear();
  twain->FilterEvent(&paint);
  EXPECT_TRUE(fake.calls.empty());
  ASSERT_EQ(twain->StartAcquire(1), 1);
  fake.calls.clear();
  twain->FilterEvent(&paint);
  // The enabled source is offered the message and declines it, so no transfer starts.
  EXPECT_EQ(messagesOf(DAT_EVENT), std::vector<TW_UINT16>{MSG_PROCESSEVENT});
  EXPECT_TRUE(messagesOf(DAT_IMAGEINFO).empty());
}

TEST_F(TwainManagerTest, UnloadingClosesInOrder) {
  ASSERT_EQ(twain->StartAcquire(1), 1);
  fake.calls.clear();
  twain->UnloadManager();
  std::vector<std::pair<TW_UINT16, TW_UINT16>> order;
  for (const Call& c : fake.calls)
    if (c.dat != DAT_STATUS) order.emplace_back(c.dat, c.message);
  // The reverse of opening: the user interface goes first, then the source, then the manager. The
  // protocol refuses to close a level while the one above it is still open.
  EXPECT_EQ(order, (std::vector<std::pair<TW_UINT16, TW_UINT16>>{
                       {DAT_USERINTERFACE, MSG_DISABLEDS}, {DAT_IDENTITY, MSG_CLOSEDS}, {DAT_PARENT, MSG_CLOSEDSM}}));
  EXPECT_FALSE(twain->isLoaded());
  EXPECT_EQ(fake.frees, 1);
}

}  // namespace
