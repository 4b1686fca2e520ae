#pragma once
// The XMS driver: OPORPLAN_XMS_KB kilobytes (default 16384, 0 = no driver), 64 handles.
#include <cstdint>
#include <map>
#include <vector>

namespace pc {

// XMS error bytes.
enum : uint8_t { kXmsOk = 0, kXmsNotImplemented = 0x80, kXmsNoMemory = 0xA0,
                 kXmsNoHandles = 0xA1, kXmsBadHandle = 0xA2, kXmsBadSrcHandle = 0xA3,
                 kXmsBadSrcOffset = 0xA4, kXmsBadDstHandle = 0xA5, kXmsBadDstOffset = 0xA6,
                 kXmsBadLength = 0xA7, kXmsOverlap = 0xA8, kXmsParity = 0xA9 };

// Function 0Bh's move structure: handle 0 means the offset is a conventional address.
struct XmsMove {
  uint32_t length;
  uint16_t srcHandle;
  uint64_t srcOffset;  // an address (handle 0) or an offset into the block
  uint16_t dstHandle;
  uint64_t dstOffset;
};

struct XmsState {
  bool present = true;
  uint32_t totalKb = 16384;
  std::map<uint16_t, std::vector<uint8_t>> blocks;  // handle -> contents
  int maxHandles = 64;
  uint8_t lastError = 0;
  uint16_t nextHandle = 1;  // handles are handed out round the 16-bit range, so a stale
                            // handle is seen as invalid rather than hitting a new block
};

class Xms {
 public:
  void Init(uint32_t kb);               // 0: no driver
  bool Present() const { return st_.present; }
  uint16_t Version() const;             // fn 00h
  // fn 08h: largest free block and total free, in KB. False with the error byte.
  bool QueryFree(uint16_t& largestKb, uint16_t& totalKb);
  bool Allocate(uint16_t kb, uint16_t& handle);        // fn 09h
  bool Free(uint16_t handle);                           // fn 0Ah
  // fn 0Bh (even lengths). Handle 0 on a side means srcOffset/dstOffset is a host address
  // (reinterpret_cast<uintptr_t>(pointer)) of at least length bytes.
  bool Move(const XmsMove& m);
  // fn 0Eh: lock count, free handles, size in KB.
  bool HandleInfo(uint16_t handle, uint8_t& locks, uint8_t& freeHandles, uint16_t& kb);
  // The error byte of the last call: 0 after a success.
  uint8_t LastError() const { return st_.lastError; }
  uint32_t FreeKb() const;   // what is not allocated
  XmsState& State() { return st_; }

 private:
  XmsState st_;
};

}  // namespace pc
