/*
 * Declares the VST 3 binary interface as pure-virtual classes, plain structures and constants, so
 * that a module or host built on it shares vtable order and structure layout with any other side
 * of the published interface. The platform switch at the top picks the calling convention and the
 * set of result codes. TInterfaceId::Make packs each interface's four published words into the
 * byte order that platform expects, and NIMBREL_VST3_IID turns each into a constexpr Interface_iid
 * that callers compare against raw TUIDs with Is. Interfaces reach one another only through
 * FUnknown::queryInterface. The size checks at the end make a layout drift fail at compile time
 * rather than as a silent mismatch with a host.
 */
#pragma once
// Our declarations of the VST 3 binary interface, written from the published
// interface: the base interface and its reference counting, the factory, the
// component, the audio processor and what a block carries (buses, parameter
// queues, events), the edit controller, the component handler, units and
// program lists, the stream, the plug-in view with its frame and, on Linux,
// the host's run loop. Interfaces, methods, structures and constants keep
// their published names, so that each can be held against the published
// interface; only what our adapter (vst3/) or our test host meets is here.
//
// The binary interface
// --------------------
// Every interface is a class of pure virtual methods without a destructor,
// single inheritance from FUnknown: its vtable is the interface. Methods use
// the platform's COM calling convention (stdcall on 32-bit Windows, the
// default elsewhere; NIMBREL_VST3CALL). Structures have natural alignment.
//
// Interface identifiers are four 32-bit words as published. On Windows they
// are laid out as a COM GUID (first word little-endian, the second as two
// little-endian halves, the last two big-endian); on every other platform
// all four are big-endian. Result codes are COM's HRESULTs on Windows and
// small integers elsewhere.
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
// Windows builds switch both the identifier byte order in TInterfaceId and the result codes below
// to the COM forms.
#define NIMBREL_VST3_COM_COMPATIBLE 1
#if !defined(_WIN64)
// Only 32-bit Windows gets an explicit convention; 64-bit Windows has a single calling convention,
// so the macro is left empty there.
#define NIMBREL_VST3CALL __stdcall
#else
#define NIMBREL_VST3CALL
#endif
#else
#define NIMBREL_VST3_COM_COMPATIBLE 0
#define NIMBREL_VST3CALL
#endif

namespace nimbrel::vst3 {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using TBool = uint8;
using tresult = int32;
using FIDString = const char8 *;
using String128 = TChar[128];
using CString = const char8 *;
using TUID = char[16];

using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64;
using Sample32 = float;
using Sample64 = double;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using FileDescriptor = int;
using TimerInterval = uint64;

#if NIMBREL_VST3_COM_COMPATIBLE
// COM-compatible codes: the failures carry the high bit, so each is negative as an int32, while
// success and kResultFalse stay at 0 and 1.
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002L);
inline constexpr tresult kResultOk = 0;
// kResultTrue and kResultOk are the same value, so a caller cannot tell a true answer from plain
// success; only kResultFalse differs.
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057L);
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001L);
inline constexpr tresult kInternalError = static_cast<tresult>(0x80004005L);
inline constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFL);
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000EL);
#else
// Outside Windows every failure is a small non-negative integer except kNoInterface, so testing
// "result < 0" does not catch failures portably; compare with kResultOk instead.
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;
#endif

// --- Interface identifiers ------------------------------------------------------------

// An identifier as published: four words, laid out for this platform.
struct TInterfaceId {
  // The raw 16 bytes, in exactly the order a TUID holds them, so one can be handed to
  // queryInterface or memcmp without conversion.
  char bytes[16];

  // Packs four words into the platform's byte order; constexpr so each *_iid constant is built at
  // compile time. On Windows, l1 = 0x11223344 gives bytes 44 33 22 11 and l2 = 0x55667788 gives 66
  // 55 88 77; elsewhere they are 11 22 33 44 and 55 66 77 88. l3 and l4 are big-endian on every
  // platform.
  static constexpr TInterfaceId Make(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    // Value-initialised, so every byte is set even before the loops overwrite them, as a constexpr
    // result requires.
    TInterfaceId id{};
#if NIMBREL_VST3_COM_COMPATIBLE
    for (int i = 0; i < 4; ++i)
      id.bytes[i] = static_cast<char>((l1 >> (8 * i)) & 0xFF);
    // The high half of l2 goes first, each half low byte first: 0x55667788 puts 0x66, 0x55 at
    // bytes 4 and 5, then 0x88, 0x77 at bytes 6 and 7.
    id.bytes[4] = static_cast<char>((l2 >> 16) & 0xFF);
    id.bytes[5] = static_cast<char>((l2 >> 24) & 0xFF);
    id.bytes[6] = static_cast<char>(l2 & 0xFF);
    id.bytes[7] = static_cast<char>((l2 >> 8) & 0xFF);
#else
    for (int i = 0; i < 4; ++i)
      id.bytes[i] = static_cast<char>((l1 >> (24 - 8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i)
      id.bytes[4 + i] = static_cast<char>((l2 >> (24 - 8 * i)) & 0xFF);
#endif
    for (int i = 0; i < 4; ++i)
      id.bytes[8 + i] = static_cast<char>((l3 >> (24 - 8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i)
      id.bytes[12 + i] = static_cast<char>((l4 >> (24 - 8 * i)) & 0xFF);
    return id;
  }

  // The four words back (the platform's layout undone).
  uint32 Word(int w) const {
    // Widens through unsigned char so a byte at or above 0x80 does not sign-extend into the upper
    // bits of the word being rebuilt.
    auto b = [this](int i) { return static_cast<uint32>(static_cast<unsigned char>(bytes[i])); };
#if NIMBREL_VST3_COM_COMPATIBLE
    // Words 0 and 1 undo the Windows ordering from Make; with the example bytes 66 55 88 77, word
    // 1 comes back as 0x55667788. Words 2 and 3 fall through to the big-endian path on every
    // platform.
    if (w == 0)
      return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
    if (w == 1)
      return b(4) << 16 | b(5) << 24 | b(6) | b(7) << 8;
#endif
    // w must lie from 0 to 3; the index reaches bytes[4 * w + 3].
    const int at = 4 * w;
    return b(at) << 24 | b(at + 1) << 16 | b(at + 2) << 8 | b(at + 3);
  }

  // A null pointer compares unequal rather than being read; any other pointer must reach 16
  // readable bytes.
  bool Is(const char *other) const { return other != nullptr && std::memcmp(bytes, other, 16) == 0; }
};

// Defines one constexpr identifier named after the interface with an _iid suffix, so FUnknown's
// identifier becomes FUnknown_iid.
#define NIMBREL_VST3_IID(Interface, l1, l2, l3, l4) \
  inline constexpr ::nimbrel::vst3::TInterfaceId Interface##_iid = ::nimbrel::vst3::TInterfaceId::Make(l1, l2, l3, l4)

// The identifiers are the published words copied as they stand; a single wrong word makes
// queryInterface and createInstance fail to match that interface.
NIMBREL_VST3_IID(FUnknown, 0x00000000, 0x00000000, 0xC0000000, 0x00000046);
NIMBREL_VST3_IID(IPluginBase, 0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
NIMBREL_VST3_IID(IPluginFactory, 0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
NIMBREL_VST3_IID(IPluginFactory2, 0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
NIMBREL_VST3_IID(IBStream, 0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
NIMBREL_VST3_IID(IComponent, 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
NIMBREL_VST3_IID(IAudioProcessor, 0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
NIMBREL_VST3_IID(IEditController, 0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
NIMBREL_VST3_IID(IComponentHandler, 0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
NIMBREL_VST3_IID(IConnectionPoint, 0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
NIMBREL_VST3_IID(IUnitInfo, 0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
NIMBREL_VST3_IID(IParameterChanges, 0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
NIMBREL_VST3_IID(IParamValueQueue, 0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
NIMBREL_VST3_IID(IEventList, 0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
NIMBREL_VST3_IID(IPlugView, 0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
NIMBREL_VST3_IID(IPlugFrame, 0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
NIMBREL_VST3_IID(IPlugViewContentScaleSupport, 0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
NIMBREL_VST3_IID(IRunLoop, 0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
NIMBREL_VST3_IID(IEventHandler, 0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
NIMBREL_VST3_IID(ITimerHandler, 0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

// --- The base interface -------------------------------------------------------------------

class FUnknown {
public:
  // Fills obj with the requested interface when the object supports it and reports kNoInterface
  // otherwise; addRef and release return the new reference count.
  virtual tresult NIMBREL_VST3CALL queryInterface(const TUID iid, void **obj) = 0;
  virtual uint32 NIMBREL_VST3CALL addRef() = 0;
  virtual uint32 NIMBREL_VST3CALL release() = 0;
};

// Declaring the methods in the published order matters: a derived interface's vtable is the base's
// three entries followed by these.
class IPluginBase : public FUnknown {
public:
  // context is the host object handed over at start-up; terminate ends what initialize began.
  virtual tresult NIMBREL_VST3CALL initialize(FUnknown *context) = 0;
  virtual tresult NIMBREL_VST3CALL terminate() = 0;
};

// --- The factory ------------------------------------------------------------------------------

struct PFactoryInfo {
  // A bitmask stored in the flags field; several bits may be set at once.
  enum FactoryFlags : int32 {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4,
  };
  // The char arrays give this layout: 64 + 256 + 128 bytes of strings plus the 4-byte flags make
  // the 452 bytes checked at the end.
  static constexpr int32 kURLSize = 256, kEmailSize = 128, kNameSize = 64;
  char8 vendor[kNameSize];
  char8 url[kURLSize];
  char8 email[kEmailSize];
  int32 flags;
};

struct PClassInfo {
  // Cardinality value meaning a class may be created any number of times.
  static constexpr int32 kManyInstances = 0x7FFFFFFF;
  static constexpr int32 kCategorySize = 32, kNameSize = 64;
  TUID cid;
  // How many instances of the class may exist; kManyInstances for no limit.
  int32 cardinality;
  char8 category[kCategorySize];
  char8 name[kNameSize];
};

// Its first four fields repeat PClassInfo's layout, and the strings that follow give 16 + 4 + 32 +
// 64 + 4 + 128 + 64 + 64 + 64 = 440 bytes.
struct PClassInfo2 {
  static constexpr int32 kVendorSize = 64, kVersionSize = 64, kSubCategoriesSize = 128;
  TUID cid;
  int32 cardinality;
  char8 category[PClassInfo::kCategorySize];
  char8 name[PClassInfo::kNameSize];
  // Holds ComponentFlags bits.
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize];
  char8 vendor[kVendorSize];
  char8 version[kVersionSize];
  char8 sdkVersion[kVersionSize];
};

class IPluginFactory : public FUnknown {
public:
  virtual tresult NIMBREL_VST3CALL getFactoryInfo(PFactoryInfo *info) = 0;
  virtual int32 NIMBREL_VST3CALL countClasses() = 0;
  virtual tresult NIMBREL_VST3CALL getClassInfo(int32 index, PClassInfo *info) = 0;
  // cid and iid point at 16-byte TUIDs, not at strings, despite the FIDString type; obj receives
  // the new object as the interface iid names.
  virtual tresult NIMBREL_VST3CALL createInstance(FIDString cid, FIDString iid, void **obj) = 0;
};

// Extends IPluginFactory by appending one vtable slot after the base's four methods, so the
// version 1 methods keep their slots.
class IPluginFactory2 : public IPluginFactory {
public:
  virtual tresult NIMBREL_VST3CALL getClassInfo2(int32 index, PClassInfo2 *info) = 0;
};

// The category of an audio effect's class, and the component classes' flags.
inline constexpr const char *kVstAudioEffectClass = "Audio Module Class";
// Bits for PClassInfo2::classFlags.
enum ComponentFlags : uint32 { kDistributable = 1 << 0, kSimpleModeSupported = 1 << 1 };

// --- Streams ----------------------------------------------------------------------------------

class IBStream : public FUnknown {
public:
  // Origins for seek: the start, the current position, or the end of the stream.
  enum IStreamSeekMode : int32 { kIBSeekSet = 0, kIBSeekCur, kIBSeekEnd };
  // The count pointers receive how many bytes were actually moved, which can be fewer than
  // numBytes.
  virtual tresult NIMBREL_VST3CALL read(void *buffer, int32 numBytes, int32 *numBytesRead) = 0;
  virtual tresult NIMBREL_VST3CALL write(void *buffer, int32 numBytes, int32 *numBytesWritten) = 0;
  virtual tresult NIMBREL_VST3CALL seek(int64 pos, int32 mode, int64 *result) = 0;
  virtual tresult NIMBREL_VST3CALL tell(int64 *pos) = 0;
};

// --- The component ------------------------------------------------------------------------------

enum MediaTypes : int32 { kAudio = 0, kEvent, kNumMediaTypes };
// BusDirection values, used together with a MediaType to pick a bus list in IComponent.
enum BusDirections : int32 { kInput = 0, kOutput };
enum BusTypes : int32 { kMain = 0, kAux };
enum IoModes : int32 { kSimple = 0, kAdvanced, kOfflineProcessing };

// 4 + 4 + 4 + 256 for the UTF-16 name + 4 + 4 gives the 276 bytes checked at the end, with no
// padding because every member aligns to 4.
struct BusInfo {
  enum BusFlags : uint32 { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };
  MediaType mediaType;
  BusDirection direction;
  // The number of audio channels on the bus.
  int32 channelCount;
  String128 name;
  BusType busType;
  // Holds BusFlags bits.
  uint32 flags;
};

struct RoutingInfo {
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

// Adds its methods after IPluginBase's two, so its vtable is FUnknown's three, then initialize and
// terminate, then these.
class IComponent : public IPluginBase {
public:
  // Writes the 16-byte class identifier of the matching edit controller into classId.
  virtual tresult NIMBREL_VST3CALL getControllerClassId(TUID classId) = 0;
  virtual tresult NIMBREL_VST3CALL setIoMode(IoMode mode) = 0;
  virtual int32 NIMBREL_VST3CALL getBusCount(MediaType type, BusDirection dir) = 0;
  // Buses are addressed by media type, direction and an index from 0 up to getBusCount for that
  // pair.
  virtual tresult NIMBREL_VST3CALL getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo &bus) = 0;
  virtual tresult NIMBREL_VST3CALL getRoutingInfo(RoutingInfo &inInfo, RoutingInfo &outInfo) = 0;
  virtual tresult NIMBREL_VST3CALL activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  virtual tresult NIMBREL_VST3CALL setActive(TBool state) = 0;
  // setState reads the component's saved data from the stream; getState writes it there.
  virtual tresult NIMBREL_VST3CALL setState(IBStream *state) = 0;
  virtual tresult NIMBREL_VST3CALL getState(IBStream *state) = 0;
};

// --- Audio processing -------------------------------------------------------------------------------

namespace SpeakerArr {
// Each speaker is one bit, so an arrangement's channel count is its number of set bits: kStereo
// has two, kMono one, kEmpty none.
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = 1ull << 19; // kSpeakerM
inline constexpr SpeakerArrangement kStereo = 0x3;      // kSpeakerL | kSpeakerR
} // namespace SpeakerArr

// Selects which member of AudioBusBuffers' union is live: kSample32 for channelBuffers32,
// kSample64 for channelBuffers64.
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 };
enum ProcessModes : int32 { kRealtime = 0, kPrefetch, kOffline };

// 4 + 4 + 4 bytes of ints, then 4 bytes of padding so the double lands on an 8-byte boundary: 24
// bytes in all.
struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;
  // The largest numSamples a later ProcessData may carry.
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

struct AudioBusBuffers {
  int32 numChannels;
  // One bit per channel, bit 0 for channel 0, marking channels that hold silence.
  uint64 silenceFlags;
  // The one pointer is read as 32-bit or 64-bit channel arrays according to symbolicSampleSize;
  // reading the other member reads the same pointer with the wrong element type.
  union {
    // Points at numChannels pointers, each to numSamples samples.
    Sample32 **channelBuffers32;
    Sample64 **channelBuffers64;
  };
};

class IParamValueQueue : public FUnknown {
public:
  virtual ParamID NIMBREL_VST3CALL getParameterId() = 0;
  virtual int32 NIMBREL_VST3CALL getPointCount() = 0;
  // Results come back through the references; index runs from 0 to getPointCount() - 1.
  virtual tresult NIMBREL_VST3CALL getPoint(int32 index, int32 &sampleOffset, ParamValue &value) = 0;
  // index receives the position at which the point was stored.
  virtual tresult NIMBREL_VST3CALL addPoint(int32 sampleOffset, ParamValue value, int32 &index) = 0;
};

class IParameterChanges : public FUnknown {
public:
  virtual int32 NIMBREL_VST3CALL getParameterCount() = 0;
  // Returns the queue for one parameter, indexed from 0 to getParameterCount() - 1.
  virtual IParamValueQueue *NIMBREL_VST3CALL getParameterData(int32 index) = 0;
  // index receives the position of the queue for id.
  virtual IParamValueQueue *NIMBREL_VST3CALL addParameterData(const ParamID &id, int32 &index) = 0;
};

// Events (notes and the like): the plug-ins take none, so the event itself
// stays opaque here.
struct Event;
class IEventList : public FUnknown {
public:
  virtual int32 NIMBREL_VST3CALL getEventCount() = 0;
  // Event is incomplete here, so callers can only pass on a reference they got elsewhere, never
  // build or copy an Event.
  virtual tresult NIMBREL_VST3CALL getEvent(int32 index, Event &e) = 0;
  virtual tresult NIMBREL_VST3CALL addEvent(Event &e) = 0;
};

// The transport's state; the plug-ins read none of it.
struct ProcessContext;

// One block of work for process: the sample count, the buses' buffers and the parameter and event
// traffic.
struct ProcessData {
  int32 processMode;
  int32 symbolicSampleSize;
  // Samples per channel this block; at most ProcessSetup::maxSamplesPerBlock.
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  // Arrays of numInputs and numOutputs bus buffers, in bus index order.
  AudioBusBuffers *inputs;
  AudioBusBuffers *outputs;
  // The incoming queues carry parameter changes for this block; the outgoing ones take changes the
  // processor reports back.
  IParameterChanges *inputParameterChanges;
  IParameterChanges *outputParameterChanges;
  IEventList *inputEvents;
  IEventList *outputEvents;
  // ProcessContext is incomplete here, so this pointer can be passed on but not dereferenced.
  ProcessContext *processContext;
};

class IAudioProcessor : public FUnknown {
public:
  // Each array holds one arrangement per bus, numIns and numOuts entries long.
  virtual tresult NIMBREL_VST3CALL setBusArrangements(SpeakerArrangement *inputs, int32 numIns,
                                                      SpeakerArrangement *outputs, int32 numOuts) = 0;
  virtual tresult NIMBREL_VST3CALL getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement &arr) = 0;
  // Answers with kResultTrue or kResultFalse for a SymbolicSampleSizes value.
  virtual tresult NIMBREL_VST3CALL canProcessSampleSize(int32 symbolicSampleSize) = 0;
  // Delay the processor adds, in samples.
  virtual uint32 NIMBREL_VST3CALL getLatencySamples() = 0;
  // Receives the mode, sample size, block limit and rate that the process calls then use.
  virtual tresult NIMBREL_VST3CALL setupProcessing(ProcessSetup &setup) = 0;
  // Turns processing on or off; process receives the blocks in between.
  virtual tresult NIMBREL_VST3CALL setProcessing(TBool state) = 0;
  virtual tresult NIMBREL_VST3CALL process(ProcessData &data) = 0;
  virtual uint32 NIMBREL_VST3CALL getTailSamples() = 0;
};

// --- The edit controller -------------------------------------------------------------------------------

struct ParameterInfo {
  // Bits for the flags field; they combine, so test each with a mask.
  enum ParameterFlags : int32 {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16,
  };
  // The identifier used by every other parameter call and queue; it need not match the parameter's
  // index.
  ParamID id;
  // Three UTF-16 strings of 128 units, 256 bytes each; with the padding before the double the
  // structure comes to 792 bytes.
  String128 title;
  String128 shortTitle;
  String128 units;
  // The number of discrete steps; the published interface uses 0 for a continuous parameter.
  int32 stepCount;
  // Normalized values run from 0 to 1.
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

// Bits passed together in restartComponent's flags argument.
enum RestartFlags : int32 {
  kReloadComponent = 1 << 0,
  kIoChanged = 1 << 1,
  kParamValuesChanged = 1 << 2,
  kLatencyChanged = 1 << 3,
  kParamTitlesChanged = 1 << 4,
};

// Handed to the controller with setComponentHandler.
class IComponentHandler : public FUnknown {
public:
  // Edits come as beginEdit, any number of performEdit calls, then endEdit for the same id.
  virtual tresult NIMBREL_VST3CALL beginEdit(ParamID id) = 0;
  virtual tresult NIMBREL_VST3CALL performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult NIMBREL_VST3CALL endEdit(ParamID id) = 0;
  virtual tresult NIMBREL_VST3CALL restartComponent(int32 flags) = 0;
};

// Declared ahead so createView can return it before the class is defined below.
class IPlugView;

// The name of the editor's view in IEditController::createView.
inline constexpr const char *kEditorViewType = "editor";

// Adds its methods after IPluginBase's; the order below is the vtable and must not be rearranged.
class IEditController : public IPluginBase {
public:
  // Receives the component's state, the same bytes IComponent::getState wrote, so the controller
  // can match its parameters to it.
  virtual tresult NIMBREL_VST3CALL setComponentState(IBStream *state) = 0;
  virtual tresult NIMBREL_VST3CALL setState(IBStream *state) = 0;
  virtual tresult NIMBREL_VST3CALL getState(IBStream *state) = 0;
  virtual int32 NIMBREL_VST3CALL getParameterCount() = 0;
  virtual tresult NIMBREL_VST3CALL getParameterInfo(int32 paramIndex, ParameterInfo &info) = 0;
  // Writes the value's text as UTF-16 into the 128-unit string.
  virtual tresult NIMBREL_VST3CALL getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                         String128 string) = 0;
  virtual tresult NIMBREL_VST3CALL getParamValueByString(ParamID id, TChar *string, ParamValue &valueNormalized) = 0;
  // Converts between the 0-to-1 normalized value and the parameter's own units in either
  // direction.
  virtual ParamValue NIMBREL_VST3CALL normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue NIMBREL_VST3CALL plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue NIMBREL_VST3CALL getParamNormalized(ParamID id) = 0;
  virtual tresult NIMBREL_VST3CALL setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult NIMBREL_VST3CALL setComponentHandler(IComponentHandler *handler) = 0;
  // Called with kEditorViewType for the editor; the returned view reaches the host through
  // IPlugView.
  virtual IPlugView *NIMBREL_VST3CALL createView(FIDString name) = 0;
};

// Messages between a separate component and controller. The plug-ins are
// single objects and need none; declared for hosts' connections.
class IMessage;
// Both sides call connect with the other's point, then exchange IMessage objects through notify.
class IConnectionPoint : public FUnknown {
public:
  virtual tresult NIMBREL_VST3CALL connect(IConnectionPoint *other) = 0;
  virtual tresult NIMBREL_VST3CALL disconnect(IConnectionPoint *other) = 0;
  virtual tresult NIMBREL_VST3CALL notify(IMessage *message) = 0;
};

// --- Units and program lists -----------------------------------------------------------------------------

inline constexpr UnitID kRootUnitId = 0;
// parentUnitId of the root unit, which has no parent.
inline constexpr UnitID kNoParentUnitId = -1;
// programListId of a unit that has no program list.
inline constexpr ProgramListID kNoProgramListId = -1;

// Units form a tree through parentUnitId, starting at kRootUnitId.
struct UnitInfo {
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};

struct ProgramListInfo {
  ProgramListID id;
  String128 name;
  int32 programCount;
};

// Everything is addressed by unit or list identifier, except getUnitInfo and getProgramListInfo,
// which take indices from 0 up to their counts.
class IUnitInfo : public FUnknown {
public:
  virtual int32 NIMBREL_VST3CALL getUnitCount() = 0;
  virtual tresult NIMBREL_VST3CALL getUnitInfo(int32 unitIndex, UnitInfo &info) = 0;
  virtual int32 NIMBREL_VST3CALL getProgramListCount() = 0;
  virtual tresult NIMBREL_VST3CALL getProgramListInfo(int32 listIndex, ProgramListInfo &info) = 0;
  // Writes the program's name as UTF-16 into the 128-unit string.
  virtual tresult NIMBREL_VST3CALL getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
  virtual tresult NIMBREL_VST3CALL getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                                  String128 attributeValue) = 0;
  virtual tresult NIMBREL_VST3CALL hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
  virtual tresult NIMBREL_VST3CALL getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                       String128 name) = 0;
  virtual UnitID NIMBREL_VST3CALL getSelectedUnit() = 0;
  virtual tresult NIMBREL_VST3CALL selectUnit(UnitID unitId) = 0;
  virtual tresult NIMBREL_VST3CALL getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                                UnitID &unitId) = 0;
  // listOrUnitId holds either a program list identifier or a unit identifier.
  virtual tresult NIMBREL_VST3CALL setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream *data) = 0;
};

// --- The plug-in view -------------------------------------------------------------------------------------

inline constexpr const char *kPlatformTypeHWND = "HWND";
// Passed as the type argument to isPlatformTypeSupported and attached; parent is then an HWND on
// Windows or an X11 window id on Linux.
inline constexpr const char *kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

// Edges in pixels: right and bottom lie past the last column and row.
struct ViewRect {
  int32 left;
  int32 top;
  int32 right;
  int32 bottom;
  // For left = 10 and right = 410 the width is 400.
  int32 getWidth() const { return right - left; }
  int32 getHeight() const { return bottom - top; }
};

class IPlugFrame;

class IPlugView : public FUnknown {
public:
  virtual tresult NIMBREL_VST3CALL isPlatformTypeSupported(FIDString type) = 0;
  // parent is the platform window named by type; removed undoes it.
  virtual tresult NIMBREL_VST3CALL attached(void *parent, FIDString type) = 0;
  virtual tresult NIMBREL_VST3CALL removed() = 0;
  virtual tresult NIMBREL_VST3CALL onWheel(float distance) = 0;
  virtual tresult NIMBREL_VST3CALL onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult NIMBREL_VST3CALL onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  // Both take a caller-owned rectangle: getSize fills it, onSize reads the new size from it.
  virtual tresult NIMBREL_VST3CALL getSize(ViewRect *size) = 0;
  virtual tresult NIMBREL_VST3CALL onSize(ViewRect *newSize) = 0;
  virtual tresult NIMBREL_VST3CALL onFocus(TBool state) = 0;
  // The frame is the host's side of the view; the view calls its resizeView to ask for a new size.
  virtual tresult NIMBREL_VST3CALL setFrame(IPlugFrame *frame) = 0;
  virtual tresult NIMBREL_VST3CALL canResize() = 0;
  // May change rect to the nearest size the view accepts.
  virtual tresult NIMBREL_VST3CALL checkSizeConstraint(ViewRect *rect) = 0;
};

class IPlugFrame : public FUnknown {
public:
  // Asks the host to resize the view to newSize; the host may answer with onSize.
  virtual tresult NIMBREL_VST3CALL resizeView(IPlugView *view, ViewRect *newSize) = 0;
};

class IPlugViewContentScaleSupport : public FUnknown {
public:
  using ScaleFactor = float;
  // The factor by which the host scales the view's contents.
  virtual tresult NIMBREL_VST3CALL setContentScaleFactor(ScaleFactor factor) = 0;
};

// The host's run loop on Linux, asked of the view's frame: timers and file
// descriptors served on the host's UI thread.
class IEventHandler : public FUnknown {
public:
  // Called on the host's UI thread when fd, registered through IRunLoop, becomes ready.
  virtual void NIMBREL_VST3CALL onFDIsSet(FileDescriptor fd) = 0;
};

class ITimerHandler : public FUnknown {
public:
  // Called on the host's UI thread at the registered interval.
  virtual void NIMBREL_VST3CALL onTimer() = 0;
};

// Reached by asking the view's frame for this interface through queryInterface.
class IRunLoop : public FUnknown {
public:
  // A handler stays registered until its unregister call.
  virtual tresult NIMBREL_VST3CALL registerEventHandler(IEventHandler *handler, FileDescriptor fd) = 0;
  virtual tresult NIMBREL_VST3CALL unregisterEventHandler(IEventHandler *handler) = 0;
  // The interval is in milliseconds.
  virtual tresult NIMBREL_VST3CALL registerTimer(ITimerHandler *handler, TimerInterval milliseconds) = 0;
  virtual tresult NIMBREL_VST3CALL unregisterTimer(ITimerHandler *handler) = 0;
};

// --- The module's entries ------------------------------------------------------------------------------------

// GetPluginFactory on every platform; ModuleEntry / ModuleExit on Linux,
// InitDll / ExitDll on Windows, each with the C calling convention.
using TGetFactoryProc = IPluginFactory *(NIMBREL_VST3CALL *)();
using TModuleEntryProc = bool (*)(void *sharedLibraryHandle);
using TModuleExitProc = bool (*)();
using TInitDllProc = bool (*)();

// Structure sizes as the published layout gives them (natural alignment).
static_assert(sizeof(PFactoryInfo) == 452);
// 16 + 4 + 32 + 64 bytes, all aligned to at most 4, so 116 with no padding.
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
// 4 + 3 × 256 + 4 = 776, already a multiple of 8, so the double follows directly, then 4 + 4: 792
// bytes.
static_assert(sizeof(ParameterInfo) == 792);
// A change of field order or type in these structures breaks these checks at compile time.
static_assert(sizeof(ProcessSetup) == 24);
static_assert(sizeof(BusInfo) == 276);
// Four int32 edges.
static_assert(sizeof(ViewRect) == 16);

} // namespace nimbrel::vst3
