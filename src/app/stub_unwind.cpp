#include "app/stub_unwind.h"

#include <atomic>
#include <cstddef>
#include <cstring>

namespace stub {
namespace {

// Pointer encodings of the table (DW_EH_PE_*): the low four bits give the format, the next three
// what the value is relative to, the top bit an indirection.
constexpr unsigned char kAbsolute = 0x00, kUleb128 = 0x01, kUdata2 = 0x02, kUdata4 = 0x03,
                        kUdata8 = 0x04, kSleb128 = 0x09, kSdata2 = 0x0A, kSdata4 = 0x0B,
                        kSdata8 = 0x0C;
constexpr unsigned char kPcRelative = 0x10, kTextRelative = 0x20, kDataRelative = 0x30,
                        kIndirect = 0x80;

template <typename T>
T Load(const unsigned char*& p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  p += sizeof value;
  return value;
}

// A LEB128 number; `is_signed`: its last byte's bit 6 extends as its sign.
uintptr_t ReadLeb128(const unsigned char*& p, bool is_signed) {
  uintptr_t value = 0;
  unsigned shift = 0;
  unsigned char byte;
  do {
    byte = *p++;
    if (shift < 8 * sizeof value) value |= uintptr_t{byte & 0x7Fu} << shift;
    shift += 7;
  } while (byte & 0x80);
  if (is_signed && shift < 8 * sizeof value && (byte & 0x40)) value |= ~uintptr_t{0} << shift;
  return value;
}

// Reads one value in the format of `encoding` (its low four bits) and moves p past it; `bytes`
// gets its width (0 for the variable-length ones). False for a format the table may not use.
bool ReadFormat(unsigned char encoding, const unsigned char*& p, uintptr_t& value,
                size_t& bytes) {
  switch (encoding & 0x0F) {
    case kAbsolute: bytes = sizeof(uintptr_t); value = Load<uintptr_t>(p); return true;
    case kUdata2: bytes = 2; value = Load<uint16_t>(p); return true;
    case kSdata2: bytes = 2; value = static_cast<uintptr_t>(Load<int16_t>(p)); return true;
    case kUdata4: bytes = 4; value = Load<uint32_t>(p); return true;
    case kSdata4: bytes = 4; value = static_cast<uintptr_t>(Load<int32_t>(p)); return true;
    case kUdata8: bytes = 8; value = static_cast<uintptr_t>(Load<uint64_t>(p)); return true;
    case kSdata8: bytes = 8; value = static_cast<uintptr_t>(Load<int64_t>(p)); return true;
    case kUleb128: bytes = 0; value = ReadLeb128(p, false); return true;
    case kSleb128: bytes = 0; value = ReadLeb128(p, true); return true;
    default: return false;
  }
}

// Reads a pointer in `encoding` at p (the table's own objects have no text or data base: both
// are zero) and moves p past it. False for an encoding it does not apply.
bool ReadPointer(unsigned char encoding, const unsigned char*& p, uintptr_t& value,
                 size_t& bytes) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  if (!ReadFormat(encoding, p, value, bytes)) return false;
  switch (encoding & 0x70) {
    case kAbsolute: case kTextRelative: case kDataRelative: break;
    case kPcRelative: value += at; break;
    default: return false;  // relative to the function, aligned: never in an .eh_frame table
  }
  if ((encoding & kIndirect) && value != 0) {
    const unsigned char* target = reinterpret_cast<const unsigned char*>(value);
    value = Load<uintptr_t>(target);
  }
  return true;
}

// The encoding of the code addresses in the FDEs of `cie` (its 'R' augmentation; absolute
// without one). False for a CIE this walk does not read.
bool FdeEncoding(const unsigned char* cie, unsigned char& encoding) {
  const unsigned char* p = cie + 8;  // past the length and the zero id
  const unsigned char version = *p++;
  const char* augmentation = reinterpret_cast<const char*>(p);
  p += std::strlen(augmentation) + 1;
  if (augmentation[0] == 'e' && augmentation[1] == 'h') {  // an old form's extra pointer
    p += sizeof(uintptr_t);
    augmentation += 2;
  }
  ReadLeb128(p, false);  // code alignment
  ReadLeb128(p, true);  // data alignment
  if (version == 1) ++p; else ReadLeb128(p, false);  // return address column
  encoding = kAbsolute;
  if (augmentation[0] != 'z') return true;
  ReadLeb128(p, false);  // length of the augmentation data
  for (const char* a = augmentation + 1; *a; ++a) {
    uintptr_t ignored;
    size_t bytes;
    switch (*a) {
      case 'R': encoding = *p; return true;
      case 'P': {
        const unsigned char personality = *p++;
        if (!ReadFormat(personality, p, ignored, bytes)) return false;
        break;
      }
      case 'L': ++p; break;  // the encoding of the FDEs' handler tables
      case 'S': case 'B': break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

FrameEntry FindFrameEntry(const unsigned char* table, uintptr_t pc) {
  const unsigned char* last_cie = nullptr;
  unsigned char encoding = kAbsolute;
  for (const unsigned char* record = table;;) {
    const unsigned char* p = record;
    const uint32_t length = Load<uint32_t>(p);
    if (length == 0 || length == 0xFFFFFFFFu) return {};
    const unsigned char* const id_field = p;
    const uint32_t id = Load<uint32_t>(p);
    record = id_field + length;
    if (id == 0) continue;  // a CIE
    const unsigned char* cie = id_field - id;
    if (cie != last_cie) {
      if (!FdeEncoding(cie, encoding)) return {};
      last_cie = cie;
    }
    uintptr_t begin, range;
    size_t bytes;
    if (!ReadPointer(encoding, p, begin, bytes)) return {};
    ReadFormat(encoding, p, range, bytes);
    // A dropped function's entry stays, its start relocated to zero: as far as the format's
    // width holds it.
    const uintptr_t mask =
        bytes == 0 || bytes >= sizeof(uintptr_t) ? ~uintptr_t{0} : (uintptr_t{1} << 8 * bytes) - 1;
    if ((begin & mask) == 0) continue;
    if (pc - begin < range) return {record - length - 4, begin};
  }
}

}  // namespace stub

#if defined(__MINGW32__) && defined(__i386__)
#include <unwind.h>

// The runtime's side: its start-up code (crtbegin) hands over the program's table, with a record
// of its own for the runtime to keep, before any constructor of ours runs and long before any
// thread starts, and takes it back at exit; the unwinder then asks for the entry of each frame.
namespace {

struct Registered {
  const unsigned char* table;
  Registered* next;
};
// The runtime's record is six pointers or more; ours takes two of them.
static_assert(sizeof(Registered) <= 6 * sizeof(void*), "the runtime's record holds ours");

std::atomic<Registered*> registered{nullptr};

}  // namespace

extern "C" {

struct dwarf_eh_bases {
  void* tbase;
  void* dbase;
  void* func;
};

__attribute__((used)) void __register_frame_info(const void* begin, void* record) {
  // An empty table is not kept, as the runtime does.
  if (begin == nullptr || *static_cast<const uint32_t*>(begin) == 0) return;
  Registered* r = static_cast<Registered*>(record);
  r->table = static_cast<const unsigned char*>(begin);
  r->next = registered.load(std::memory_order_relaxed);
  registered.store(r, std::memory_order_release);
}

__attribute__((used)) void* __deregister_frame_info(const void* begin) {
  Registered* previous = nullptr;
  for (Registered* r = registered.load(std::memory_order_acquire); r; r = r->next) {
    if (r->table == begin) {
      if (previous) previous->next = r->next;
      else registered.store(r->next, std::memory_order_release);
      return r;
    }
    previous = r;
  }
  return nullptr;
}

__attribute__((used)) const void* _Unwind_Find_FDE(void* pc, dwarf_eh_bases* bases) {
  for (Registered* r = registered.load(std::memory_order_acquire); r; r = r->next) {
    const stub::FrameEntry found = stub::FindFrameEntry(r->table, reinterpret_cast<uintptr_t>(pc));
    if (found.fde) {
      bases->tbase = nullptr;
      bases->dbase = nullptr;
      bases->func = reinterpret_cast<void*>(found.function);
      return found.fde;
    }
  }
  return nullptr;
}

// The link-time optimiser gives some of the stub's C++ functions the C personality (cleanups
// only) in place of the C++ one, and so the runtime's C personality would be linked for them.
// The C++ personality reads the same handler tables and runs the same cleanups; it also ends
// the program, as C++ asks, for an exception that leaves a no-throw region, where the C one
// would let it pass. The stub's code is compiled and tested natively with the C++ one only.
_Unwind_Reason_Code __gxx_personality_v0(int version, _Unwind_Action actions,
                                         _Unwind_Exception_Class exception_class,
                                         _Unwind_Exception* exception, _Unwind_Context* context);

__attribute__((used)) _Unwind_Reason_Code __gcc_personality_v0(
    int version, _Unwind_Action actions, _Unwind_Exception_Class exception_class,
    _Unwind_Exception* exception, _Unwind_Context* context) {
  return __gxx_personality_v0(version, actions, exception_class, exception, context);
}

}  // extern "C"
#endif
