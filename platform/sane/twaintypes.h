#pragma once
// The records and numbers of the TWAIN 1.8 source-manager interface, with their
// published layouts (2-byte packing). The scanner layer answers calls made with these
// records, so the acquisition code reads as it would against a TWAIN source manager.
// Handles (window, memory block) are 32-bit handles of the process-wide table; the one
// pointer (the event's message) is pointer-sized.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

using TW_INT16 = int16_t;
using TW_UINT16 = uint16_t;
using TW_INT32 = int32_t;
using TW_UINT32 = uint32_t;
using TW_BOOL = uint16_t;
using TW_HANDLE = uint32_t;
using TW_MEMREF = void*;

#pragma pack(push, 2)
struct TW_VERSION {
  TW_UINT16 MajorNum;
  TW_UINT16 MinorNum;
  TW_UINT16 Language;
  TW_UINT16 Country;
  char Info[34];
};

struct TW_IDENTITY {
  TW_UINT32 Id;
  TW_VERSION Version;
  TW_UINT16 ProtocolMajor;
  TW_UINT16 ProtocolMinor;
  TW_UINT32 SupportedGroups;
  char Manufacturer[34];
  char ProductFamily[34];
  char ProductName[34];
};

struct TW_STATUS {
  TW_UINT16 ConditionCode;
  TW_UINT16 Reserved;
};

struct TW_USERINTERFACE {
  TW_BOOL ShowUI;
  TW_BOOL ModalUI;
  TW_HANDLE hParent;
};

struct TW_EVENT {
  TW_MEMREF pEvent;  // the window message (lv::MSG) being offered
  TW_UINT16 TWMessage;
};

struct TW_FIX32 {
  TW_INT16 Whole;
  TW_UINT16 Frac;
};

struct TW_IMAGEINFO {
  TW_FIX32 XResolution;
  TW_FIX32 YResolution;
  TW_INT32 ImageWidth;
  TW_INT32 ImageLength;
  TW_INT16 SamplesPerPixel;
  TW_INT16 BitsPerSample[8];
  TW_INT16 BitsPerPixel;
  TW_BOOL Planar;
  TW_INT16 PixelType;
  TW_UINT16 Compression;
};

struct TW_PENDINGXFERS {
  TW_UINT16 Count;
  TW_UINT32 Reserved;
};

struct TW_CAPABILITY {
  TW_UINT16 Cap;
  TW_UINT16 ConType;
  TW_HANDLE hContainer;
};

struct TW_ONEVALUE {
  TW_UINT16 ItemType;
  TW_UINT32 Item;
};
#pragma pack(pop)

static_assert(sizeof(TW_VERSION) == 42);
static_assert(sizeof(TW_IDENTITY) == 156);
static_assert(offsetof(TW_IDENTITY, SupportedGroups) == 50);
static_assert(offsetof(TW_IDENTITY, ProductName) == 122);
static_assert(sizeof(TW_STATUS) == 4);
static_assert(sizeof(TW_USERINTERFACE) == 8);
static_assert(sizeof(TW_EVENT) == sizeof(void*) + 2);
static_assert(sizeof(TW_IMAGEINFO) == 42);
static_assert(offsetof(TW_IMAGEINFO, BitsPerPixel) == 34);
static_assert(sizeof(TW_PENDINGXFERS) == 6);
static_assert(sizeof(TW_CAPABILITY) == 8);
static_assert(sizeof(TW_ONEVALUE) == 6);

// The image information travels in a 44-byte buffer: the record and two spare bytes.
union TW_IMAGEINFO_BUFFER {
  TW_IMAGEINFO info;
  uint8_t bytes[44];
};
static_assert(sizeof(TW_IMAGEINFO_BUFFER) == 44);

// The entry point: origin, destination, data group, data argument type, message, data.
using DSMENTRYPROC = TW_UINT16 (*)(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF);

// Data groups.
enum : TW_UINT32 { DG_CONTROL = 1, DG_IMAGE = 2 };

// Data argument types.
enum : TW_UINT16 {
  DAT_CAPABILITY = 1,
  DAT_EVENT = 2,
  DAT_IDENTITY = 3,
  DAT_PARENT = 4,
  DAT_PENDINGXFERS = 5,
  DAT_STATUS = 8,
  DAT_USERINTERFACE = 9,
  DAT_IMAGEINFO = 0x101,
  DAT_IMAGENATIVEXFER = 0x104,
};

// Messages.
enum : TW_UINT16 {
  MSG_NULL = 0,
  MSG_GET = 1,
  MSG_GETDEFAULT = 3,
  MSG_SET = 6,
  MSG_RESET = 7,
  MSG_XFERREADY = 0x101,
  MSG_CLOSEDSREQ = 0x102,
  MSG_OPENDSM = 0x301,
  MSG_CLOSEDSM = 0x302,
  MSG_OPENDS = 0x401,
  MSG_CLOSEDS = 0x402,
  MSG_USERSELECT = 0x403,
  MSG_DISABLEDS = 0x501,
  MSG_ENABLEDS = 0x502,
  MSG_PROCESSEVENT = 0x601,
  MSG_ENDXFER = 0x701,
};

// Return codes.
enum : TW_UINT16 {
  TWRC_SUCCESS = 0,
  TWRC_FAILURE = 1,
  TWRC_CHECKSTATUS = 2,
  TWRC_CANCEL = 3,
  TWRC_DSEVENT = 4,
  TWRC_NOTDSEVENT = 5,
  TWRC_XFERDONE = 6,
};

// Condition codes.
enum : TW_UINT16 {
  TWCC_SUCCESS = 0,
  TWCC_BUMMER = 1,
  TWCC_LOWMEMORY = 2,
  TWCC_NODS = 3,
  TWCC_MAXCONNECTIONS = 4,
  TWCC_OPERATIONERROR = 5,
  TWCC_BADCAP = 6,
  TWCC_BADPROTOCOL = 9,
  TWCC_BADVALUE = 10,
  TWCC_SEQERROR = 11,
  TWCC_BADDEST = 12,
};

// Capabilities, containers, item types, pixel types, languages and countries.
enum : TW_UINT16 { CAP_XFERCOUNT = 1 };
enum : TW_UINT16 { TWON_ONEVALUE = 5, TWON_DONTCARE16 = 0xFFFF };
enum : TW_UINT16 { TWTY_INT16 = 1, TWTY_UINT16 = 4 };
enum : TW_INT16 { TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2 };
enum : TW_UINT16 { TWLG_USA = 13, TWCY_USA = 1 };
// Groups an application supports: control and image.
enum : TW_UINT32 { DG_CONTROL_AND_IMAGE = DG_CONTROL | DG_IMAGE };

namespace lv {
// Puts text into a TWAIN string field (TW_STR32): at most 33 bytes, zero-filled.
inline void setTwainString(char (&field)[34], std::string_view text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), text.size() < sizeof field ? text.size() : sizeof field - 1);
}
}  // namespace lv
