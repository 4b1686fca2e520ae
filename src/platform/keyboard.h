#pragma once
// The BIOS keyboard: a queue of (character, scan code) pairs as INT 16h delivers them,
// and the shift-flags byte of 0040:0017.
#include <cstdint>
#include <deque>

namespace pc {

struct KeyPair {
  uint8_t ch = 0;    // CP866 character; 0 for an extended key
  uint8_t scan = 0;  // PC scan code
  bool operator==(const KeyPair&) const = default;
};

// Bits of the shift-flags byte.
enum : uint8_t { kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08,
                 kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80 };

// The first byte the keyboard sends for Pause.
inline constexpr uint8_t kPauseScanByte = 0xE1;

struct KeyboardState {
  std::deque<KeyPair> queue;
  uint8_t shiftFlags = kNumLock;
  static constexpr std::size_t kCapacity = 15;  // the BIOS buffer; more keys are lost
};

class Machine;

class Keyboard {
 public:
  // The keyboard of that machine: its polls pump the machine's host events and play its
  // input script, its presses reach the machine's run time.
  explicit Keyboard(Machine& machine) : m_(machine) {}
  // Poll: is a key waiting? Pumps host events and takes the next script command when
  // the queue is empty. With the virtual clock a poll that finds nothing advances 1 ms;
  // with the real clock it waits a few ms for the next host event.
  bool Poll();
  // Takes the next pair, polling until there is one.
  KeyPair Read();
  // Drop: discards what is waiting; never takes a script command.
  void Drop();

  uint8_t& ShiftFlags() { return st_.shiftFlags; }
  // Host side (backend, script, tests): queue a pair.
  void Push(KeyPair k) { st_.queue.push_back(k); }
  // Host side: one key press as the BIOS sees it. The run time gets the keyboard
  // interrupt with portByte on port 60h (the panic key looks there); then the pair (if
  // any: ch and scan both 0 means none) is queued.
  void HostPress(KeyPair k, uint8_t portByte);
  // Host side: queues a pair unless the BIOS buffer is full (then the key is lost).
  void HostQueue(KeyPair k);
  // Host side: Pause with the current shift flags (Alt: panic key, Ctrl: Ctrl-Break).
  void HostPause();
  // Host side: Ctrl-Break (Ctrl+Pause, Ctrl+Scroll Lock): the press goes to INT 1Bh.
  void HostBreak(uint8_t portByte);
  KeyboardState& State() { return st_; }

 private:
  Machine& m_;
  KeyboardState st_;
};

}  // namespace pc
