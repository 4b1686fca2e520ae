/*
 * Keeps ordered lists as chains of entry blocks on the session's heap, addressed by positions that
 * count from 1. Lookups go through Find, which remembers the item it reached, and changes go
 * through Insert, Link and Unlink, which must keep that cursor, the count and the chain in step.
 * Failures are recorded in the list's error field or, when there is no list, in the session's
 * ListError. Strings are stored as owned blocks built by StringBlock and read back in place by
 * ListStringView.
 */
#include "services/lists.h"

#include <new>

#include "platform/machine.h"
#include "services/servicespart.h"
#include "services/strnum.h"

ListsState& Lists() { return Current<ServicesPart>().lists; }

void ListsStart() { Lists() = ListsState{}; }

pc::Heap& ListHeap() { return pc::PC().heap; }

void* ListGetMem(std::size_t size) { return size == 0 ? nullptr : ListHeap().GetMem(size); }

void ListFreeMem(void* p, std::size_t size) {
  if (p != nullptr && size != 0) ListHeap().FreeMem(p, size);
}

namespace {

bool Missing(const List* list) {
  if (list != nullptr) return false;
  ListError() = kListNoList;
  return true;
}

// The item at pos, with the wrap-around of every lookup; moves the cursor there.
ListEntry* Find(List* l, int32_t pos) {
  if (l->count == 0) {
    l->error = kListEmpty;
    return nullptr;
  }
  // cursorPos 0 means there is no cursor, so it is ruled out first; otherwise a pos of 0 would
  // match it and return a null cursor as a success.
  if (l->cursorPos != 0 && pos == l->cursorPos) {
    l->error = kListOk;
    return l->cursor;
  }
  // With 5 items, position 7 wraps to 6 % 5 + 1 = 2 and 10 to 9 % 5 + 1 = 5, while -3 becomes 1.
  if (pos > l->count) pos = (pos - 1) % l->count + 1;
  else if (pos < 1) pos = 1;
  ListEntry* e = l->first;
  int32_t at = 1;
  // Links lead forward only, so the cursor helps when it is at or before pos; otherwise the walk
  // restarts at the first item.
  if (l->cursorPos != 0 && l->cursorPos <= pos) {
    e = l->cursor;
    at = l->cursorPos;
  }
  for (; at < pos && e != nullptr; ++at) e = e->next;
  if (e == nullptr) {
    l->error = kListItemMissing;
    return nullptr;
  }
  l->cursor = e;
  l->cursorPos = pos;
  l->error = kListOk;
  return e;
}

// Puts a new item at pos (checked by the caller), giving it the next serial.
void Link(List* l, ListEntry* e, int32_t pos) {
  e->serial = ++Lists().serial;
  if (l->count == 0) {
    l->first = e;
    e->next = e;
  } else if (pos == 1) {
    e->next = l->first;
    l->first = e;
  } else {
    // Find and the test for the end both need the count as it was before this insertion: with 3
    // items and pos 4, item 3 is found and the new last item points back to the first.
    ListEntry* prev = Find(l, pos - 1);
    e->next = pos == l->count + 1 ? l->first : prev->next;
    prev->next = e;
  }
  ++l->count;
  // The cursor has to move to the new item: an insertion at or before the old cursor would leave
  // its position one too low.
  l->cursor = e;
  l->cursorPos = pos;
  l->error = kListOk;
}

int16_t InsertCheck(const List* l, const void* data, int32_t pos) {
  if (data == nullptr) return kListNoData;
  if (pos <= l->fixed || pos < 1) return kListFixedPos;
  // Past count + 1 there is no place to put it; the cursor would be left wrong.
  if (pos > l->count + 1) return kListPastEnd;
  return kListOk;
}

// Ownership of data passes to the list only when this returns true; on false, callers that
// allocated the data free it themselves.
bool Insert(List* l, void* data, uint16_t size, int32_t pos) {
  if (int16_t err = InsertCheck(l, data, pos); err != kListOk) {
    l->error = err;
    return false;
  }
  void* block = ListGetMem(sizeof(ListEntry));
  if (block == nullptr) {
    l->error = kListNoData;
    return false;
  }
  Link(l, new (block) ListEntry{data, nullptr, size, 0}, pos);
  return true;
}

// Takes the item at pos out of the chain and returns it; nullptr with the error set.
ListEntry* Unlink(List* l, int32_t pos) {
  if (pos <= l->fixed || pos < 1) {
    l->error = kListFixedPos;
    return nullptr;
  }
  if (l->count == 0) {
    l->error = kListEmpty;
    return nullptr;
  }
  if (pos > l->count) {
    l->error = kListPastEnd;
    return nullptr;
  }
  ListEntry* e;
  if (l->count == 1) {
    e = l->first;
    l->first = nullptr;
    l->cursor = nullptr;
    l->cursorPos = 0;
  } else if (pos == 1) {
    // The last item must be pointed at the new first one. It also becomes the cursor, and as every
    // item moves down by one, its position is count - 1, with count still the old value.
    ListEntry* last = Find(l, l->count);
    if (last == nullptr) return nullptr;
    e = l->first;
    l->first = e->next;
    last->next = l->first;
    l->cursor = last;
    l->cursorPos = l->count - 1;
  } else {
    ListEntry* prev = Find(l, pos - 1);
    if (prev == nullptr) return nullptr;
    e = prev->next;
    prev->next = e->next;
    // The predecessor keeps its position after the removal, so it can serve as the cursor; the
    // removed item no longer can.
    l->cursor = prev;
    l->cursorPos = pos - 1;
  }
  --l->count;
  l->error = kListOk;
  return e;
}

void Remove(List* list, int32_t pos, bool freeData) {
  if (Missing(list)) return;
  ListEntry* e = Unlink(list, pos);
  if (e == nullptr) return;
  if (freeData && e->size != 0) ListFreeMem(e->data, e->size);
  ListFreeMem(e, sizeof(ListEntry));
}

// Releases the items from the first on; false when one was missing (error 900).
bool ReleaseItems(List* l, bool withData) {
  ListEntry* e = l->first;
  for (int32_t i = 0; i < l->count; ++i) {
    if (e == nullptr) {
      l->error = kListItemMissing;
      return false;
    }
    ListEntry* next = e->next;
    if (withData && e->size != 0) ListFreeMem(e->data, e->size);
    ListFreeMem(e, sizeof(ListEntry));
    e = next;
  }
  l->first = nullptr;
  l->cursor = nullptr;
  l->cursorPos = 0;
  l->count = 0;
  return true;
}

// A heap copy of a string as the lists keep it: the length byte, then the text.
uint8_t* StringBlock(std::string_view s, uint16_t& size) {
  ShortString text(s);
  // Three characters take 4 bytes and an empty string still takes 1, so the size is never 0 and
  // the list owns the block.
  size = static_cast<uint16_t>(text.size() + 1);
  auto* block = static_cast<uint8_t*>(ListGetMem(size));
  if (block != nullptr) {
    block[0] = static_cast<uint8_t>(text.size());
    if (!text.empty()) std::memcpy(block + 1, text.data(), text.size());
  }
  return block;
}

}  // namespace

void ListCreate(List*& list) {
  void* block = ListGetMem(sizeof(List));
  if (block == nullptr) {
    list = nullptr;
    ListError() = kListNoList;
    return;
  }
  list = new (block) List{};
}

void ListDispose(List*& list) {
  if (Missing(list)) return;
  ReleaseItems(list, false);
  ListFreeMem(list, sizeof(List));
  list = nullptr;
}

void ListDisposeAll(List*& list) {
  if (Missing(list)) return;
  if (!ReleaseItems(list, true)) return;  // a broken chain: keep what is left to look at
  ListFreeMem(list, sizeof(List));
  list = nullptr;
}

void ListClear(List* list) {
  if (Missing(list)) return;
  ReleaseItems(list, false);
  list->currentLine = 0;
  list->error = kListOk;
}

ListEntry* ListNode(List* list, int32_t pos) {
  if (Missing(list)) return nullptr;
  return Find(list, pos);
}

void* ListItem(List* list, int32_t pos) {
  ListEntry* e = ListNode(list, pos);
  return e != nullptr ? e->data : nullptr;
}

void ListInsert(List* list, void* data, uint16_t size, int32_t pos) {
  if (Missing(list)) return;
  Insert(list, data, size, pos);
}

void ListAdd(List* list, void* data, uint16_t size) {
  if (Missing(list)) return;
  Insert(list, data, size, list->count + 1);
}

void* ListInsertCopy(List* list, const void* data, uint16_t size, int32_t pos) {
  if (Missing(list)) return nullptr;
  // With size 0 the entry keeps the caller's own address, which has to stay valid as long as the
  // item is used.
  if (size == 0) {
    void* shared = const_cast<void*>(data);
    return Insert(list, shared, 0, pos) ? shared : nullptr;
  }
  // Tested before allocating, which also keeps null data away from the memcpy.
  if (int16_t err = InsertCheck(list, data, pos); err != kListOk) {
    list->error = err;
    return nullptr;
  }
  void* copy = ListGetMem(size);
  if (copy == nullptr) {
    list->error = kListNoData;
    return nullptr;
  }
  std::memcpy(copy, data, size);
  if (!Insert(list, copy, size, pos)) {
    ListFreeMem(copy, size);
    return nullptr;
  }
  return copy;
}

void* ListAddCopy(List* list, const void* data, uint16_t size) {
  if (Missing(list)) return nullptr;
  return ListInsertCopy(list, data, size, list->count + 1);
}

void ListDelete(List* list, int32_t pos) { Remove(list, pos, false); }

void ListFree(List* list, int32_t pos) { Remove(list, pos, true); }

void ListMoveToEnd(List* list, int32_t pos) {
  if (Missing(list)) return;
  // Unlink has already lowered the count, so count + 1 is the end: of 4 items 3 remain, and the
  // item goes back in at 4 with a new serial.
  ListEntry* e = Unlink(list, pos);
  if (e != nullptr) Link(list, e, list->count + 1);
}

void ListCopy(List* source, List*& list) {
  if (Missing(source)) return;
  ListCreate(list);
  if (list == nullptr) return;
  // Following the links directly leaves the source's cursor and error as they were. Owned data is
  // duplicated, items of size 0 share their address, and fixed and currentLine are not carried
  // over.
  ListEntry* e = source->first;
  for (int32_t i = 0; i < source->count && e != nullptr; ++i, e = e->next) {
    // Stops at the first item that cannot be copied; the copy's error tells.
    if (ListAddCopy(list, e->data, e->size) == nullptr) return;
  }
}

void ListInsertString(List* list, std::string_view s, int32_t pos) {
  if (Missing(list)) return;
  // A default string_view has a null data pointer, which InsertCheck would report as no data;
  // passing "" instead lets an empty string be stored.
  if (int16_t err = InsertCheck(list, s.data() ? s.data() : "", pos); err != kListOk) {
    list->error = err;
    return;
  }
  uint16_t size = 0;
  uint8_t* block = StringBlock(s, size);
  if (block == nullptr) {
    list->error = kListNoData;
    return;
  }
  if (!Insert(list, block, size, pos)) ListFreeMem(block, size);
}

void ListAddString(List* list, std::string_view s) {
  if (Missing(list)) return;
  ListInsertString(list, s, list->count + 1);
}

std::string_view ListStringView(List* list, int32_t pos) {
  ListEntry* e = ListNode(list, pos);
  if (e == nullptr || e->data == nullptr) return {};
  const auto* p = static_cast<const uint8_t*>(e->data);
  std::size_t len = p[0];
  // A length byte of 10 in a 5-byte item gives 4 characters. For an item of size 0 the block's
  // size is unknown, and the length byte alone decides.
  if (e->size != 0) len = std::min<std::size_t>(len, e->size - 1u);
  return {reinterpret_cast<const char*>(p + 1), len};
}

ShortString ListString(List* list, int32_t pos) { return ShortString(ListStringView(list, pos)); }

void ListReplaceString(List* list, std::string_view s, int32_t pos) {
  if (Missing(list)) return;
  // Replacing the last of 3 items works too: the free leaves a count of 2, and position 3 is then
  // count + 1, still a valid place to insert.
  ListFree(list, pos);
  // Nothing was there to replace: do not turn the replacement into an insertion.
  if (list->error != kListOk) return;
  ListInsertString(list, s, pos);
}

void ListSlice(List* source, List*& list, int32_t firstColumn, int32_t firstLine,
               int32_t lastColumn, int32_t lastLine) {
  if (Missing(source)) return;
  ListCreate(list);
  if (list == nullptr) return;
  const int64_t width = static_cast<int64_t>(lastColumn) - firstColumn + 1;
  const int count = static_cast<int>(std::clamp<int64_t>(width, -1, 1000));
  for (int64_t line = firstLine; line <= lastLine; ++line) {
    ShortString text;
    // The range test keeps Find from wrapping: a line outside the source becomes an empty string,
    // so each requested line gets its own item in the slice.
    if (line >= 1 && line <= source->count) text = ListString(source, static_cast<int32_t>(line));
    ListAddString(list, MarkupCut(text.view(), firstColumn, count).view());
    if (list->error != kListOk) return;  // out of memory: the slice ends here
  }
}

int32_t ListMemSize(List* list) {
  if (Missing(list)) return 0;
  // Uses fixed figures, 28 for the list and 14 per item, not the sizeof of the structs: items of
  // 10 and 0 bytes give 28 + 24 + 14 = 66.
  int32_t bytes = 28;
  ListEntry* e = list->first;
  for (int32_t i = 0; i < list->count && e != nullptr; ++i, e = e->next) bytes += e->size + 14;
  return bytes;
}

int32_t ListCount(const List* list) {
  if (Missing(list)) return 0;
  return list->count;
}

void* ListAddNew(List* list, uint16_t size) {
  if (Missing(list)) return nullptr;
  if (size == 0) {
    list->error = kListNoData;
    return nullptr;
  }
  // The address of size only serves as a non-null pointer. What is tested is the position, which
  // is refused while count + 1 is not above fixed.
  if (int16_t err = InsertCheck(list, &size, list->count + 1); err != kListOk) {
    list->error = err;
    return nullptr;
  }
  void* block = ListGetMem(size);
  if (block == nullptr) {
    list->error = kListNoData;
    return nullptr;
  }
  std::memset(block, 0, size);
  if (!Insert(list, block, size, list->count + 1)) {
    ListFreeMem(block, size);
    return nullptr;
  }
  return block;
}
