/*
 * Serves extended memory from host vectors: each handle owns one zero-filled block of whole
 * kilobytes, and free space is worked out from the block sizes, not stored. Init sets the pool
 * size and drops earlier blocks; Move copies between blocks or to and from host addresses. Calls
 * that can fail leave through Fail or Ok, which keeps the returned bool and lastError in step.
 */
#include "platform/xms.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

bool Fail(XmsState& st, uint8_t code) {
  st.lastError = code;
  return false;
}

bool Ok(XmsState& st) {
  st.lastError = kXmsOk;
  return true;
}

}  // namespace

void Xms::Init(uint32_t kb) {
  st_ = XmsState{};
  st_.present = kb > 0;
  st_.totalKb = kb;
}

uint16_t Xms::Version() const { return st_.present ? 0x0300 : 0; }

uint32_t Xms::FreeKb() const {
  uint32_t used = 0;
  for (const auto& [h, block] : st_.blocks) used += static_cast<uint32_t>(block.size() / 1024);
  // State() lets callers alter the total and the blocks; the comparison gives 0 where the unsigned
  // subtraction would wrap.
  return st_.totalKb > used ? st_.totalKb - used : 0;
}

bool Xms::QueryFree(uint16_t& largestKb, uint16_t& totalKb) {
  largestKb = totalKb = 0;
  if (!st_.present) return Fail(st_, kXmsNotImplemented);
  // The driver answers in 16 bits; blocks do not fragment here, so largest = total.
  uint32_t freeKb = std::min<uint32_t>(FreeKb(), 0xFFFF);
  largestKb = totalKb = static_cast<uint16_t>(freeKb);
  if (freeKb == 0) return Fail(st_, kXmsNoMemory);
  return Ok(st_);
}

bool Xms::Allocate(uint16_t kb, uint16_t& handle) {
  handle = 0;
  if (!st_.present) return Fail(st_, kXmsNotImplemented);
  if (static_cast<int>(st_.blocks.size()) >= st_.maxHandles) return Fail(st_, kXmsNoHandles);
  // A request for 0 KB passes and uses up a handle with an empty block.
  if (kb > FreeKb()) return Fail(st_, kXmsNoMemory);
  // Handle 0 is skipped because Move takes it as a host address. After 65535 the counter wraps to
  // 0 and the search goes on at 1.
  uint16_t h = st_.nextHandle;
  while (h == 0 || st_.blocks.count(h)) ++h;
  st_.nextHandle = static_cast<uint16_t>(h + 1);
  st_.blocks[h].assign(std::size_t{kb} * 1024, 0);
  handle = h;
  return Ok(st_);
}

bool Xms::Free(uint16_t handle) {
  if (!st_.present) return Fail(st_, kXmsNotImplemented);
  if (st_.blocks.erase(handle) == 0) return Fail(st_, kXmsBadHandle);
  return Ok(st_);
}

bool Xms::Move(const XmsMove& m) {
  if (!st_.present) return Fail(st_, kXmsNotImplemented);
  if (m.length % 2) return Fail(st_, kXmsBadLength);
  const uint8_t* src = nullptr;
  uint8_t* dst = nullptr;
  if (m.srcHandle == 0) {
    if (m.srcOffset == 0) return Fail(st_, kXmsBadSrcOffset);
    src = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(m.srcOffset));
  } else {
    auto it = st_.blocks.find(m.srcHandle);
    if (it == st_.blocks.end()) return Fail(st_, kXmsBadSrcHandle);
    if (m.srcOffset > it->second.size()) return Fail(st_, kXmsBadSrcOffset);
    // The offset is checked first, so this subtraction cannot wrap. In a 1 KB block, offset 1000
    // leaves 24 bytes: length 24 passes, 26 fails.
    if (m.length > it->second.size() - m.srcOffset) return Fail(st_, kXmsBadLength);
    src = it->second.data() + m.srcOffset;
  }
  if (m.dstHandle == 0) {
    if (m.dstOffset == 0) return Fail(st_, kXmsBadDstOffset);
    dst = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(m.dstOffset));
  } else {
    auto it = st_.blocks.find(m.dstHandle);
    if (it == st_.blocks.end()) return Fail(st_, kXmsBadDstHandle);
    if (m.dstOffset > it->second.size()) return Fail(st_, kXmsBadDstOffset);
    if (m.length > it->second.size() - m.dstOffset) return Fail(st_, kXmsBadLength);
    dst = it->second.data() + m.dstOffset;
  }
  // Both sides may overlap within one block, hence memmove. Length 0 skips it, since an empty
  // block's data() may be null.
  if (m.length) std::memmove(dst, src, m.length);
  return Ok(st_);
}

bool Xms::HandleInfo(uint16_t handle, uint8_t& locks, uint8_t& freeHandles, uint16_t& kb) {
  locks = freeHandles = 0;
  kb = 0;
  if (!st_.present) return Fail(st_, kXmsNotImplemented);
  auto it = st_.blocks.find(handle);
  if (it == st_.blocks.end()) return Fail(st_, kXmsBadHandle);
  freeHandles = static_cast<uint8_t>(st_.maxHandles - static_cast<int>(st_.blocks.size()));
  kb = static_cast<uint16_t>(it->second.size() / 1024);
  return Ok(st_);
}

}  // namespace pc
