/*
 * Answers TWAIN source manager calls from one process-wide Manager record. sourceManagerEntry()
 * serves status queries itself, sends calls without a destination to managerCall() and passes the
 * rest to the open SaneSource. The order is load, open the manager, open a source, then the same
 * steps backwards. Failures leave their code in the record for a later status query.
 */
#include "platform/sane/sourcemanager.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/sane/saneapi.h"
#include "platform/sane/sanesource.h"
#include "platform/sane/sourceui.h"

namespace lv::sane {
namespace {

struct Manager {
  SaneApi api;
  std::string soname = kSaneLibrary;
  std::string error;
  bool open = false;
  // The last failure's code. Successful calls leave it alone; reading it through DAT_STATUS resets
  // it.
  TW_UINT16 condition = TWCC_SUCCESS;
  std::vector<DeviceEntry> devices;
  std::unique_ptr<SaneSource> source;
  SourceUserInterface* ui = nullptr;
};

Manager& manager() {
  static Manager m;
  return m;
}

TW_UINT16 fail(TW_UINT16 condition) {
  manager().condition = condition;
  return TWRC_FAILURE;
}

// The old list is cleared first, so a failed query leaves no devices. SANE_FALSE asks for remote
// devices as well as local ones.
bool refreshDevices() {
  Manager& m = manager();
  m.devices.clear();
  const SANE_Device** list = nullptr;
  if (m.api.getDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return false;
  // SANE ends the list with a null pointer and owns its strings, so they are copied.
  for (const SANE_Device** d = list; *d; ++d)
    m.devices.push_back({(*d)->vendor ? (*d)->vendor : "", (*d)->model ? (*d)->model : "", (*d)->name ? (*d)->name : ""});
  return true;
}

// Device i of the list as a source identity: Id i + 1, the vendor as manufacturer,
// the model as product family, SANE's device name as product name.
void describeDevice(size_t index, TW_IDENTITY& identity) {
  const DeviceEntry& device = manager().devices[index];
  identity = TW_IDENTITY{};
  identity.Id = static_cast<TW_UINT32>(index + 1);
  identity.Version.MajorNum = 1;
  identity.Version.Language = TWLG_USA;
  identity.Version.Country = TWCY_USA;
  lv::setTwainString(identity.Version.Info, "SANE");
  identity.ProtocolMajor = 1;
  identity.ProtocolMinor = 8;
  identity.SupportedGroups = DG_CONTROL_AND_IMAGE;
  lv::setTwainString(identity.Manufacturer, device.vendor);
  lv::setTwainString(identity.ProductFamily, device.model);
  lv::setTwainString(identity.ProductName, device.name);
}

// The device an identity names: by Id when the list still holds that name there,
// else by name.
int deviceOf(const TW_IDENTITY& identity) {
  const std::vector<DeviceEntry>& devices = manager().devices;
  // The field may be filled to its end without a terminator, hence the bounded length.
  std::string name(identity.ProductName, strnlen(identity.ProductName, sizeof identity.ProductName));
  // Only the identity's name length is compared, so a device name cut to fit the field still
  // matches by Id. Id 2 with an empty name also gives index 1. The search below needs the whole
  // name.
  if (identity.Id >= 1 && identity.Id <= devices.size() &&
      devices[identity.Id - 1].name.compare(0, name.size(), name) == 0)
    return static_cast<int>(identity.Id - 1);
  for (size_t i = 0; i < devices.size(); ++i)
    if (devices[i].name == name) return static_cast<int>(i);
  return -1;
}

TW_UINT16 openManager() {
  Manager& m = manager();
  if (m.open) return fail(TWCC_SEQERROR);
  SANE_Int version = 0;
  if (m.api.init(&version, nullptr) != SANE_STATUS_GOOD) return fail(TWCC_BUMMER);
  m.open = true;
  return TWRC_SUCCESS;
}

TW_UINT16 closeManager() {
  Manager& m = manager();
  if (!m.open) return fail(TWCC_SEQERROR);
  // Closing a source calls into SANE, which must not have been shut down by then.
  if (m.source) return fail(TWCC_SEQERROR);  // the source is closed first
  m.devices.clear();
  m.api.exit();
  m.open = false;
  return TWRC_SUCCESS;
}

TW_UINT16 defaultSource(TW_IDENTITY* identity) {
  if (!refreshDevices() || manager().devices.empty()) return fail(TWCC_NODS);
  describeDevice(0, *identity);
  return TWRC_SUCCESS;
}

TW_UINT16 userSelect(TW_IDENTITY* identity) {
  Manager& m = manager();
  SourceUserInterface* dialogs = sourceUserInterface();
  if (!dialogs) return fail(TWCC_OPERATIONERROR);
  if (!refreshDevices() || m.devices.empty()) return fail(TWCC_NODS);
  // An identity that names no listed device gives -1, which preselects the first entry.
  int preselected = std::max(deviceOf(*identity), 0);
  int chosen = dialogs->chooseDevice(m.devices, preselected);
  // Cancel is no failure: the identity and the stored condition stay as they were.
  if (chosen < 0) return TWRC_CANCEL;
  if (chosen >= static_cast<int>(m.devices.size())) return fail(TWCC_BADVALUE);
  describeDevice(static_cast<size_t>(chosen), *identity);
  return TWRC_SUCCESS;
}

TW_UINT16 openSource(TW_IDENTITY* identity) {
  Manager& m = manager();
  if (m.source) return fail(TWCC_MAXCONNECTIONS);
  // An existing list is kept, so Ids handed out from it still point to the same devices.
  if (m.devices.empty()) refreshDevices();
  int index = deviceOf(*identity);
  if (index < 0) return fail(TWCC_NODS);
  SANE_Handle device = nullptr;
  if (m.api.open(m.devices[static_cast<size_t>(index)].name.c_str(), &device) != SANE_STATUS_GOOD || !device)
    return fail(TWCC_NODS);
  // Filled in before the source copies it, because later calls are matched by this Id.
  describeDevice(static_cast<size_t>(index), *identity);
  m.source = std::make_unique<SaneSource>(m.api, device, *identity);
  return TWRC_SUCCESS;
}

TW_UINT16 closeSource(TW_IDENTITY* identity) {
  Manager& m = manager();
  if (!m.source || m.source->identity().Id != identity->Id) return fail(TWCC_NODS);
  if (m.source->state() != 4) return fail(TWCC_SEQERROR);  // disabled first
  m.source.reset();
  return TWRC_SUCCESS;
}

TW_UINT16 managerCall(TW_UINT16 dat, TW_UINT16 message, TW_MEMREF data) {
  if (dat == DAT_PARENT && message == MSG_OPENDSM) return openManager();
  if (dat == DAT_PARENT && message == MSG_CLOSEDSM) return closeManager();
  // Opening and closing the manager are handled above, as they need neither data nor an open
  // manager.
  if (dat != DAT_IDENTITY || !data) return fail(TWCC_BADPROTOCOL);
  if (!manager().open) return fail(TWCC_SEQERROR);
  auto* identity = static_cast<TW_IDENTITY*>(data);
  switch (message) {
    case MSG_GETDEFAULT: return defaultSource(identity);
    case MSG_USERSELECT: return userSelect(identity);
    case MSG_OPENDS: return openSource(identity);
    case MSG_CLOSEDS: return closeSource(identity);
    default: return fail(TWCC_BADPROTOCOL);
  }
}

}  // namespace

void setSourceUserInterface(SourceUserInterface* ui) { manager().ui = ui; }
SourceUserInterface* sourceUserInterface() { return manager().ui; }

TW_UINT16 sourceManagerEntry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dat,
                             TW_UINT16 message, TW_MEMREF data) {
  Manager& m = manager();
  // Answered before the load check, so the reason for a failure can be read even when SANE is not
  // loaded.
  if (group == DG_CONTROL && dat == DAT_STATUS && message == MSG_GET) {
    if (!data) return TWRC_FAILURE;
    auto* status = static_cast<TW_STATUS*>(data);
    status->ConditionCode = m.condition;
    status->Reserved = 0;
    m.condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  if (!m.api.loaded() || !origin) return fail(TWCC_BUMMER);
  if (!destination) {
    if (group != DG_CONTROL) return fail(TWCC_BADPROTOCOL);
    return managerCall(dat, message, data);
  }
  if (!m.source || m.source->identity().Id != destination->Id) return fail(TWCC_BADDEST);
  TW_UINT16 condition = TWCC_SUCCESS;
  TW_UINT16 result = m.source->call(group, dat, message, data, condition);
  // Other results, such as TWRC_CANCEL or TWRC_NOTDSEVENT, leave the stored condition untouched.
  if (result == TWRC_FAILURE) m.condition = condition;
  return result;
}

SourceManagerLibrary loadSourceManager() {
  Manager& m = manager();
  // Once loaded, further calls return the same handle and a changed soname has no effect. Loads
  // are not counted, so one freeSourceManager() ends them all.
  if (!m.api.loaded() && !loadSaneApi(m.soname.c_str(), m.api, &m.error)) return {};
  return {m.api.library, &sourceManagerEntry};
}

void freeSourceManager(void* handle) {
  Manager& m = manager();
  if (!handle || handle != m.api.library) return;
  // The order matters: the source's destructor needs SANE running, and sane_exit needs the library
  // still loaded. The source may be in any state here.
  m.source.reset();
  if (m.open) {
    m.devices.clear();
    m.api.exit();
    m.open = false;
  }
  unloadSaneApi(m.api);
}

const std::string& lastSourceManagerError() { return manager().error; }

void setSaneLibraryName(const std::string& soname) { manager().soname = soname; }

}  // namespace lv::sane
