#pragma once
// Linked lists: the one ordered collection of the system. Positions count from 1; each list
// remembers the last position it reached, so walking by increasing position is cheap.
// Headers, items and owned data live on the conventional heap. Errors are recorded in the
// list (or in ListError when there is no list), never raised.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/heap.h"
#include "services/shortstr.h"

struct ListEntry {
  void* data;          // the item's data
  ListEntry* next;     // following item; the last one's is not used (walks stop at count)
  uint16_t size;       // bytes of data; 0 = the list does not own it
  uint32_t serial;     // from one counter over every insertion into any list
};

struct List {
  ListEntry* first;
  ListEntry* cursor;    // the item last reached by position
  int32_t count;
  int32_t currentLine;  // kept for the list's users; only ListClear resets it
  int32_t fixed;        // leading items that may not be removed or inserted before
  int32_t cursorPos;    // position of cursor; 0 = none
  int16_t error;        // result of the last operation: 0 or 900..904 (users add their own)
};

enum : int16_t {
  kListOk = 0,
  kListItemMissing = 900,  // an item was missing while the list was released
  kListPastEnd = 901,      // position greater than count
  kListEmpty = 902,
  kListNoData = 903,       // no data for an insertion (or no memory for it)
  kListFixedPos = 904,     // position not greater than fixed: below 1
  kListNoList = 906,       // in ListError only
};

struct ListsState {
  int16_t listError = 0;  // 906 whenever an operation gets no list; never cleared by them
  uint32_t serial = 0;    // last serial given out
};

ListsState& Lists();
void ListsStart();
inline int16_t& ListError() { return Lists().listError; }

// The heap lists take their blocks from; data handed over with a size must come from it.
pc::Heap& ListHeap();
void* ListGetMem(std::size_t size);
void ListFreeMem(void* p, std::size_t size);

void ListCreate(List*& list);
void ListDispose(List*& list);     // items go, their data stays with the caller
void ListDisposeAll(List*& list);  // items and owned data go
void ListClear(List* list);
ListEntry* ListNode(List* list, int32_t pos);
void* ListItem(List* list, int32_t pos);
// Takes data over when size is not 0 (a ListGetMem block of that size); 1 <= pos <= count + 1.
void ListInsert(List* list, void* data, uint16_t size, int32_t pos);
void ListAdd(List* list, void* data, uint16_t size);
// Copies size bytes and appends the copy; returns it (nullptr when nothing was added).
// Size 0 adds the address itself, not owned.
void* ListAddCopy(List* list, const void* data, uint16_t size);
void* ListInsertCopy(List* list, const void* data, uint16_t size, int32_t pos);
void ListDelete(List* list, int32_t pos);
void ListFree(List* list, int32_t pos);
void ListMoveToEnd(List* list, int32_t pos);
void ListCopy(List* source, List*& list);
void ListAddString(List* list, std::string_view s);
void ListInsertString(List* list, std::string_view s, int32_t pos);
ShortString ListString(List* list, int32_t pos);
// The same text in place, without a copy: valid until the list changes.
std::string_view ListStringView(List* list, int32_t pos);
void ListReplaceString(List* list, std::string_view s, int32_t pos);
void ListSlice(List* source, List*& list, int32_t firstColumn, int32_t firstLine,
               int32_t lastColumn, int32_t lastLine);
int32_t ListMemSize(List* list);

// Typed use on top of the items: counts, blank records, copies of plain records.
int32_t ListCount(const List* list);  // 0 without a list (and ListError 906)
// Appends zero-filled owned data of size bytes; its address, or nullptr.
void* ListAddNew(List* list, uint16_t size);

template <class T>
concept ListRecordType = std::is_trivially_copyable_v<T> && sizeof(T) <= 0xFFFF;

template <ListRecordType T>
T* ListAddRecord(List* list, const T& record) {
  return static_cast<T*>(ListAddCopy(list, &record, sizeof(T)));
}

template <ListRecordType T>
T* ListInsertRecord(List* list, const T& record, int32_t pos) {
  return static_cast<T*>(ListInsertCopy(list, &record, sizeof(T), pos));
}

template <ListRecordType T>
T* ListRecord(List* list, int32_t pos) {
  return static_cast<T*>(ListItem(list, pos));
}
