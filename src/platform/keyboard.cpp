#include "platform/keyboard.h"

#include "platform/machine.h"

namespace pc {

bool Keyboard::Poll() {
  Machine& m = m_;
  m.Pump(0);
  m.runtime.ServiceInterrupts();
  m.PlayScriptAtPoll(st_.queue.empty());
  if (!st_.queue.empty()) {
    m.Present();
    return true;
  }
  m.Present();
  // Nothing waiting: let time pass so that waiting loops neither spin nor freeze time. A
  // host event ends the wait at once; every wake-up costs the host a task switch, so the
  // wait is long enough that a program waiting for a key stays well under 1 % of a core.
  if (m.clock.IsVirtual()) {
    m.clock.Advance(1);
    m.Pump(0);
  } else {
    m.Pump(16);
  }
  return !st_.queue.empty();
}

KeyPair Keyboard::Read() {
  while (!Poll()) {
  }
  KeyPair k = st_.queue.front();
  st_.queue.pop_front();
  return k;
}

void Keyboard::Drop() {
  m_.Pump(0);
  st_.queue.clear();
}

void Keyboard::HostPress(KeyPair k, uint8_t portByte) {
  m_.runtime.KeyboardIrq(portByte);
  if (k.ch || k.scan) HostQueue(k);
}

void Keyboard::HostQueue(KeyPair k) {
  if (st_.queue.size() < KeyboardState::kCapacity) st_.queue.push_back(k);
}

void Keyboard::HostPause() {
  if (st_.shiftFlags & kCtrl) return HostBreak(kPauseScanByte);
  m_.runtime.KeyboardIrq(kPauseScanByte);
}

void Keyboard::HostBreak(uint8_t portByte) {
  m_.runtime.KeyboardIrq(portByte);
  m_.runtime.CtrlBreak();
}

}  // namespace pc
