/*
 * Exercises the list services in a booted session: chains of data blocks, addressed by position
 * from 1, with a cursor that lookups and changes move. Each list holds the code of its last
 * operation, while ListError serves calls that have no list to report to. An item's size decides
 * ownership: with size 0 the data is borrowed, otherwise freeing the item releases it. The fixture
 * keeps the lists it hands out and disposes of them; RunSteps plays tables of changes and compares
 * contents, cursor and error after each.
 */
#include "services/lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "services/strnum.h"
#include "support/sessiontest.h"

namespace {

class ListsTest : public support::SessionTest {
 protected:
  ListsTest() { owned_.reserve(64); }  // the variables handed out must not move
  void SetUp() override {
    support::SessionSetup s;
    s.upTo = "Lists";
    Boot(s);
  }
  void TearDown() override {
    // The reference lets ListDisposeAll null the entry itself. This comes before the base class's
    // TearDown because the lists lie in the session's heap.
    for (List*& l : owned_)
      if (l != nullptr) ListDisposeAll(l);
    SessionTest::TearDown();
  }
  // A list of strings that the fixture disposes of.
  List*& Strings(std::vector<std::string> lines) {
    // The list belongs to owned_. A test that keeps only a List* copy must not dispose of it, or
    // TearDown would do so again through the pointer still stored here.
    owned_.push_back(nullptr);
    List*& l = owned_.back();
    ListCreate(l);
    for (const std::string& s : lines) ListAddString(l, s);
    return l;
  }
  // With nullptr it lends an empty variable for ListCopy or ListSlice to fill; TearDown then
  // disposes of the result.
  List*& Adopt(List* l) {
    owned_.push_back(l);
    return owned_.back();
  }

 private:
  std::vector<List*> owned_;
};

// The contents, read along the chain so that the cursor is not touched.
std::string Contents(const List* l) {
  std::string out;
  const ListEntry* e = l->first;
  for (int32_t i = 0; i < l->count; ++i, e = e->next) {
    if (i) out += ' ';
    const auto* p = static_cast<const uint8_t*>(e->data);
    out.append(reinterpret_cast<const char*>(p + 1), p[0]);
  }
  return out;
}

// Gives "" both without a cursor and for an empty string at the cursor; cursorPos tells the two
// apart.
std::string CursorText(const List* l) {
  if (l->cursor == nullptr) return "";
  const auto* p = static_cast<const uint8_t*>(l->cursor->data);
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// ---- Lookups ----------------------------------------------------------------------------

TEST_F(ListsTest, LookupWrapsAroundAndMovesTheCursor) {
  List* l = Strings({"a", "b", "c", "d", "e"});
  // Positions below 1 give the first item and those past the end wrap: 12 in five items is (12 -
  // 1) % 5 + 1 = 2, so "b". INT32_MAX also comes to 2.
  struct Case {
    int32_t pos;
    std::string item;
    int32_t cursorPos;
  } cases[] = {{0, "a", 1}, {-3, "a", 1}, {1, "a", 1}, {3, "c", 3}, {4, "d", 4},  {2, "b", 2},
               {5, "e", 5}, {6, "a", 1},  {12, "b", 2}, {10, "e", 5}, {INT32_MAX, "b", 2}};
  for (const Case& c : cases) {
    // Planted so that kListOk below shows the lookups cleared it.
    l->error = 777;
    ListEntry* e = ListNode(l, c.pos);
    ASSERT_NE(e, nullptr) << c.pos;
    EXPECT_EQ(ListString(l, c.pos).str(), c.item) << c.pos;
    EXPECT_EQ(l->cursor, e) << c.pos;
    EXPECT_EQ(l->cursorPos, c.cursorPos) << c.pos;
    EXPECT_EQ(l->error, kListOk) << c.pos;
    EXPECT_EQ(ListItem(l, c.pos), e->data) << c.pos;
  }
}

TEST_F(ListsTest, LookupOnAnEmptyListIsError902) {
  List* l = Strings({});
  EXPECT_EQ(ListNode(l, 1), nullptr);
  EXPECT_EQ(l->error, kListEmpty);
  l->error = 0;
  EXPECT_EQ(ListString(l, 4).str(), "");
  EXPECT_EQ(l->error, kListEmpty);
  EXPECT_EQ(ListItem(l, 0), nullptr);
}

TEST_F(ListsTest, ListStringPastTheEndWrapsToTheFirst) {
  List* l = Strings({"one", "two", "three"});
  EXPECT_EQ(ListString(l, 4).str(), "one");
  EXPECT_EQ(ListString(l, 8).str(), "two");
  EXPECT_EQ(l->error, kListOk);
}

// ---- A script of changes, every field checked after each step ---------------------------

enum class Op { Add, Insert, Delete, Free, Node, MoveToEnd, Replace, Clear };

// One operation and the state expected after it. Add and Clear ignore pos; only Add, Insert and
// Replace use text. A refused operation has an error and repeats the contents and cursor of the
// row before.
struct Step {
  Op op;
  int32_t pos;
  // Must not be null, since operator<< streams it; rows without a text give "". The same goes for
  // cursorText, which is also compared with a std::string.
  const char* text;
  std::string contents;  // after the step
  int32_t cursorPos;
  const char* cursorText;
  int16_t error;
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
  return os << "op " << static_cast<int>(s.op) << " at " << s.pos << " \"" << s.text << "\" -> ["
            << s.contents << "] cursor " << s.cursorPos << " error " << s.error;
}

void RunSteps(List* l, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    switch (s.op) {
      case Op::Add: ListAddString(l, s.text); break;
      case Op::Insert: ListInsertString(l, s.text, s.pos); break;
      case Op::Delete: {
        // Taken before ListDelete, after which the list no longer leads to the data. Lookups wrap,
        // so for a refused position past the end this is the data of an item still in the list;
        // hence the count check before releasing.
        void* data = l->count ? ListItem(l, s.pos) : nullptr;
        int32_t before = l->count;
        ListDelete(l, s.pos);
        // The data stays with the caller: release it only when the item went.
        if (l->count < before) ListFreeMem(data, 1 + static_cast<const uint8_t*>(data)[0]);
        break;
      }
      case Op::Free: ListFree(l, s.pos); break;
      case Op::Node: ListNode(l, s.pos); break;
      case Op::MoveToEnd: ListMoveToEnd(l, s.pos); break;
      case Op::Replace: ListReplaceString(l, s.text, s.pos); break;
      case Op::Clear: {
        // The entries are copied because the chain cannot be walked once the list is cleared.
        // Releasing by e.size fits these scripts, whose items are strings that own their data.
        std::vector<ListEntry> items;  // clearing leaves the data with the caller
        for (const ListEntry* e = l->first; static_cast<int32_t>(items.size()) < l->count; e = e->next)
          items.push_back(*e);
        ListClear(l);
        for (const ListEntry& e : items) ListFreeMem(e.data, e.size);
        break;
      }
    }
    // Contents and CursorText read the fields directly. A lookup such as ListString would move the
    // cursor and overwrite the error still to be checked.
    EXPECT_EQ(Contents(l), s.contents) << s;
    EXPECT_EQ(l->cursorPos, s.cursorPos) << s;
    EXPECT_EQ(CursorText(l), s.cursorText) << s;
    EXPECT_EQ(l->error, s.error) << s;
    EXPECT_EQ(l->cursorPos == 0, l->cursor == nullptr) << s;
  }
}

// A successful insertion makes the new item the cursor, a refused one changes only the error. The
// Node rows place the cursor behind the insertion point (3 before inserting at 2) and ahead of it
// (1 before inserting at 5), so the place is found from either side.
TEST_F(ListsTest, InsertionsMoveLaterItemsUpAndTakeTheCursor) {
  RunSteps(Strings({}), {
      {Op::Add, 0, "a", "a", 1, "a", 0},
      {Op::Insert, 1, "b", "b a", 1, "b", 0},
      {Op::Insert, 3, "c", "b a c", 3, "c", 0},   // count + 1 appends
      {Op::Node, 3, "", "b a c", 3, "c", 0},
      {Op::Insert, 2, "d", "b d a c", 2, "d", 0},  // the cursor at 3 is dropped for the new one
      {Op::Node, 4, "", "b d a c", 4, "c", 0},
      {Op::Insert, 0, "x", "b d a c", 4, "c", kListFixedPos},
      {Op::Insert, -5, "x", "b d a c", 4, "c", kListFixedPos},
      {Op::Insert, 6, "x", "b d a c", 4, "c", kListPastEnd},  // no place past count + 1
      {Op::Add, 0, "e", "b d a c e", 5, "e", 0},
      {Op::Node, 1, "", "b d a c e", 1, "b", 0},
      {Op::Insert, 5, "f", "b d a c f e", 5, "f", 0},
  });
}

// Removing position p leaves the cursor at p - 1, so deleting 3 from "a b c d" gives 2, "b".
// Position 1 has nothing before it, and the cursor goes to the last item. A position below 1 is
// reported before emptiness: on the empty list Free 1 gives kListEmpty, but Free 0 gives
// kListFixedPos.
TEST_F(ListsTest, RemovalsLeaveTheCursorBeforeTheGap) {
  RunSteps(Strings({"a", "b", "c", "d"}), {
      {Op::Node, 2, "", "a b c d", 2, "b", 0},
      {Op::Delete, 3, "", "a b d", 2, "b", 0},
      {Op::Free, 1, "", "b d", 2, "d", 0},   // first goes: the last item is the cursor
      {Op::Free, 4, "", "b d", 2, "d", kListPastEnd},
      {Op::Free, 0, "", "b d", 2, "d", kListFixedPos},
      {Op::Free, 2, "", "b", 1, "b", 0},
      {Op::Delete, 1, "", "", 0, "", 0},     // the last one: no cursor
      {Op::Free, 1, "", "", 0, "", kListEmpty},
      {Op::Free, 0, "", "", 0, "", kListFixedPos},
  });
}

TEST_F(ListsTest, RemovingTheFirstOfThree) {
  RunSteps(Strings({"a", "b", "c"}), {{Op::Free, 1, "", "b c", 2, "c", 0}});
}

TEST_F(ListsTest, MoveToEndReplaceAndClear) {
  List* l = Strings({"a", "b", "c"});
  l->currentLine = 2;
  // Moving and replacing both make the item the cursor, even when it is already last or its new
  // text is empty. Replace at 4 of three items is refused, though an insertion at count + 1 would
  // append.
  RunSteps(l, {
      {Op::MoveToEnd, 1, "", "b c a", 3, "a", 0},
      {Op::MoveToEnd, 3, "", "b c a", 3, "a", 0},
      {Op::MoveToEnd, 2, "", "b a c", 3, "c", 0},
      {Op::MoveToEnd, 4, "", "b a c", 3, "c", kListPastEnd},
      {Op::Replace, 2, "xy", "b xy c", 2, "xy", 0},
      {Op::Replace, 3, "z", "b xy z", 3, "z", 0},
      {Op::Replace, 1, "", " xy z", 1, "", 0},
      {Op::Replace, 4, "q", " xy z", 1, "", kListPastEnd},  // nothing there: not added
  });
  EXPECT_EQ(l->currentLine, 2);  // only clearing resets it
  RunSteps(l, {{Op::Clear, 0, "", "", 0, "", 0}, {Op::Replace, 1, "q", "", 0, "", kListEmpty}});
  EXPECT_EQ(l->currentLine, 0);
  EXPECT_EQ(l->first, nullptr);
}

TEST_F(ListsTest, SerialsCountEveryInsertionIntoAnyList) {
  List* a = Strings({});
  List* b = Strings({});
  ListAddString(a, "a1");
  ListAddString(b, "b1");
  ListInsertString(a, "a0", 1);
  EXPECT_EQ(ListNode(a, 1)->serial, 3u);
  EXPECT_EQ(ListNode(a, 2)->serial, 1u);
  EXPECT_EQ(ListNode(b, 1)->serial, 2u);
  // Moving counts as an insertion: a0 had serial 3 and gets 4.
  ListMoveToEnd(a, 1);
  EXPECT_EQ(ListString(a, 2).str(), "a0");
  EXPECT_EQ(ListNode(a, 2)->serial, 4u);
  // Starts the count again, so b2 gets 1 although b1 already had 2. Serials order items only
  // between two such calls.
  ListsStart();
  ListAddString(b, "b2");
  EXPECT_EQ(ListNode(b, 2)->serial, 1u);
}

// ---- Ownership, copies ------------------------------------------------------------------

TEST_F(ListsTest, DeleteLeavesTheDataFreeReleasesIt) {
  List* l = Strings({});
  auto* mine = static_cast<char*>(ListGetMem(4));
  // The literal is in two parts because a, b and c are hex digits and would be read as part of the
  // \x escape. The 4 bytes are the length and three letters, without the terminator.
  std::memcpy(mine, "\x03" "abc", 4);
  ListAdd(l, mine, 4);
  // Both items point at one block, so only one release may ever happen. Item 1, with size 4,
  // therefore leaves by ListDelete, and ListFree is used on the item of size 0.
  ListAdd(l, mine, 0);  // by address, not owned
  EXPECT_EQ(ListString(l, 1).str(), "abc");
  EXPECT_EQ(ListString(l, 2).str(), "abc");
  ListDelete(l, 1);
  EXPECT_EQ(mine[1], 'a');  // still ours (the sanitizer build would see a release)
  ListFree(l, 1);           // size 0: nothing to release
  EXPECT_EQ(mine[2], 'b');
  ListAdd(l, mine, 4);
  ListFree(l, 1);           // handed over: released with the item
  EXPECT_EQ(l->count, 0);
}

TEST_F(ListsTest, InsertWithoutDataIs903) {
  List* l = Strings({"a"});
  // Null is refused even with size 0, the size of borrowed data.
  ListAdd(l, nullptr, 0);
  EXPECT_EQ(l->error, kListNoData);
  EXPECT_EQ(ListAddCopy(l, nullptr, 5), nullptr);
  EXPECT_EQ(l->error, kListNoData);
  ListInsert(l, nullptr, 3, 1);
  EXPECT_EQ(l->error, kListNoData);
  EXPECT_EQ(Contents(l), "a");
}

TEST_F(ListsTest, AddCopyOwnsACopy) {
  List* l = Strings({});
  char text[] = "\x02hi";
  void* copy = ListAddCopy(l, text, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, static_cast<void*>(text));
  text[1] = 'X';
  EXPECT_EQ(ListString(l, 1).str(), "hi");
  EXPECT_EQ(ListNode(l, 1)->size, 3);
}

TEST_F(ListsTest, CopyDuplicatesOwnedDataAndSharesTheRest) {
  List* src = Strings({"a", "bc"});
  // Both lists will point at this text, so it has to outlive them; static storage does.
  static const char shared[] = "\x01s";
  ListAdd(src, const_cast<char*>(shared), 0);
  src->currentLine = 3;
  // Has to be a reference: ListCopy writes the new list into the variable, and TearDown disposes
  // only of what owned_ holds.
  List*& dst = Adopt(nullptr);
  ListCopy(src, dst);
  ASSERT_NE(dst, nullptr);
  EXPECT_EQ(Contents(dst), "a bc s");
  EXPECT_EQ(dst->error, kListOk);
  for (int32_t i = 1; i <= 3; ++i) {
    ListEntry* a = ListNode(src, i);
    ListEntry* b = ListNode(dst, i);
    EXPECT_EQ(a->size, b->size);
    // The pointers are equal exactly when the size is 0: borrowed data is shared, owned data
    // duplicated.
    EXPECT_EQ(a->data == b->data, a->size == 0) << i;
    EXPECT_GT(b->serial, a->serial);
  }
  EXPECT_EQ(ListMemSize(dst), ListMemSize(src));
}

TEST_F(ListsTest, DisposeReleasesAndClearsTheVariable) {
  List* l = nullptr;
  ListCreate(l);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->count, 0);
  EXPECT_EQ(l->first, nullptr);
  EXPECT_EQ(l->error, 0);
  auto* mine = static_cast<char*>(ListGetMem(2));
  std::memcpy(mine, "\x01z", 2);
  ListAdd(l, mine, 2);
  // Unlike ListDisposeAll, this releases the list and its items but not their data, so the block
  // is still to be freed with the size it was taken with.
  ListDispose(l);  // the data stays ours
  EXPECT_EQ(l, nullptr);
  EXPECT_EQ(mine[1], 'z');
  ListFreeMem(mine, 2);
  ListCreate(l);
  ListAddString(l, "x");
  ListDisposeAll(l);
  EXPECT_EQ(l, nullptr);
  EXPECT_EQ(ListError(), 0);
}

// ---- The heap ---------------------------------------------------------------------------

TEST_F(ListsTest, BlocksComeFromTheHeapAndGoBack) {
  pc::Heap& heap = ListHeap();
  EXPECT_EQ(&heap, &M().heap);
  const std::size_t before = heap.MemAvail();
  const std::size_t header = pc::Heap::Rounded(sizeof(List));
  const std::size_t item = pc::Heap::Rounded(sizeof(ListEntry));
  List* l = nullptr;
  ListCreate(l);
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(heap.IsValid(l, sizeof(List)));
  ListAddString(l, "abc");
  EXPECT_TRUE(heap.IsValid(ListNode(l, 1), sizeof(ListEntry)));
  EXPECT_TRUE(heap.IsValid(ListItem(l, 1), 4));
  // A string item costs three blocks: the list's header, the entry, and 4 bytes of data for the
  // length and "abc", each rounded by the heap.
  EXPECT_EQ(heap.MemAvail(), before - header - item - pc::Heap::Rounded(4));
  ListFree(l, 1);
  EXPECT_EQ(heap.MemAvail(), before - header);
  void* data = ListAddCopy(l, "12345678901", 11);
  ListDelete(l, 1);  // the data is the caller's now
  EXPECT_EQ(heap.MemAvail(), before - header - pc::Heap::Rounded(11));
  ListFreeMem(data, 11);
  for (int i = 0; i < 100; ++i) ListAddString(l, "line");
  ListDisposeAll(l);
  EXPECT_EQ(heap.MemAvail(), before);
}

TEST_F(ListsTest, ShortHeapLeavesTheListUnchanged) {
  pc::Heap& heap = ListHeap();
  List* l = Strings({"a"});
  ListNode(l, 1);
  const std::size_t free0 = heap.MemAvail();
  // Taken before the loop uses up the rest, so that giving it back leaves one hole of exactly 8
  // bytes.
  void* small = heap.GetMem(8);
  std::vector<std::pair<void*, std::size_t>> taken;
  while (heap.MaxAvail() > 0) {
    std::size_t n = heap.MaxAvail();
    taken.emplace_back(heap.GetMem(n), n);
  }
  heap.FreeMem(small, 8);  // room for a short string's data, none for its item
  // The 2 bytes of data fit into the hole, but the entry then finds no room. The data must be
  // given back before the call returns, which the 8 bytes free below confirm.
  ListAddString(l, "b");
  EXPECT_EQ(l->error, kListNoData);
  EXPECT_EQ(heap.MemAvail(), 8u);
  EXPECT_EQ(ListAddCopy(l, "xy", 2), nullptr);
  EXPECT_EQ(l->error, kListNoData);
  EXPECT_EQ(ListAddNew(l, 4), nullptr);
  EXPECT_EQ(l->error, kListNoData);
  EXPECT_EQ(heap.MemAvail(), 8u);
  EXPECT_EQ(Contents(l), "a");
  EXPECT_EQ(l->cursorPos, 1);
  List* other = l;
  // A failed create nulls the variable it was given, here a copy, so l keeps its list. With no
  // list to carry the code, it goes to ListError.
  ListCreate(other);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(ListError(), kListNoList);
  List*& copy = Adopt(nullptr);
  ListError() = 0;
  ListCopy(l, copy);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(ListError(), kListNoList);
  // With small already back, returning the rest must restore free0; a block lost by one of the
  // failed calls would show here.
  for (auto& [p, n] : taken) heap.FreeMem(p, n);
  EXPECT_EQ(heap.MemAvail(), free0);
}

// ---- Strings, slices, sizes -------------------------------------------------------------

TEST_F(ListsTest, StringsAreStoredWithTheirLengthByte) {
  List* l = Strings({});
  // Six letters at one byte each in the code page, plus the length byte, make size 7.
  ListAddString(l, "Строка"_cp);
  ListEntry* e = ListNode(l, 1);
  EXPECT_EQ(e->size, 7);
  EXPECT_EQ(static_cast<const uint8_t*>(e->data)[0], 6);
  EXPECT_EQ(ListString(l, 1), "Строка"_cp);
  ListAddString(l, std::string(300, 'x'));  // cut to 255
  EXPECT_EQ(ListNode(l, 2)->size, 256);
  EXPECT_EQ(ListString(l, 2).size(), 255u);
  // An empty string still has its length byte, so its size is 1 and not the 0 of borrowed data.
  ListAddString(l, "");
  EXPECT_EQ(ListNode(l, 3)->size, 1);
  EXPECT_EQ(ListString(l, 3).str(), "");
}

TEST_F(ListsTest, SliceTable) {
  List* src = Strings({"~ab~cd", "efgh", "ijkl", "mnop"});
  // Lines outside the source, such as 0 or 5 to 7 of four, come out empty, and a last line before
  // the first gives an empty list, not null. Tildes do not count as columns when the start is
  // sought: column 4 of "~ab~cd" is "d". A start inside a highlight reopens it, so column 2 begins
  // with "~b".
  struct Case {
    int32_t firstCol, firstLine, lastCol, lastLine;
    std::vector<std::string> lines;
  } cases[] = {
      {1, 3, 255, 7, {"ijkl", "mnop", "", "", ""}},
      {2, 1, 255, 2, {"~b~cd", "fgh"}},
      {2, 1, 3, 2, {"~b~", "fg"}},  // the reopened highlight takes one more
      {4, 1, 4, 1, {"d"}},
      {1, 2, 255, 1, {}},
      {1, 0, 255, 1, {"", "~ab~cd"}},
      {5, 2, 255, 2, {""}},
  };
  for (const Case& c : cases) {
    List*& slice = Adopt(nullptr);
    ListSlice(src, slice, c.firstCol, c.firstLine, c.lastCol, c.lastLine);
    ASSERT_NE(slice, nullptr);
    // Stops the test on a wrong count, since ListString wraps past the end and would report
    // misleading lines.
    ASSERT_EQ(slice->count, static_cast<int32_t>(c.lines.size())) << c.firstLine << ".." << c.lastLine;
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(ListString(slice, static_cast<int32_t>(i + 1)).str(), c.lines[i])
          << c.firstCol << "," << c.firstLine << " line " << i + 1;
  }
  EXPECT_EQ(Contents(src), "~ab~cd efgh ijkl mnop");
}

TEST_F(ListsTest, MemSize) {
  List* l = Strings({});
  EXPECT_EQ(ListMemSize(l), 28);
  ListAddString(l, "ab");
  ListAddString(l, "c");
  // The list counts 28 and each item 14 plus its data: "ab" has 3 bytes with its length and "c"
  // has 2, 61 in all. Borrowed data adds nothing.
  EXPECT_EQ(ListMemSize(l), 28 + (3 + 14) + (2 + 14));
  // Static, because the list still points at it when TearDown runs, after the test's locals are
  // gone.
  static int32_t value = 5;
  ListAdd(l, &value, 0);
  EXPECT_EQ(ListMemSize(l), 61 + 14);
}

// ---- No list ----------------------------------------------------------------------------

TEST_F(ListsTest, EveryOperationWithoutAListSets906) {
  List* none = nullptr;
  // Only compared, never followed: it shows that ListCopy and ListSlice leave the target alone
  // when the source is missing.
  List* out = reinterpret_cast<List*>(0x1);  // must stay as it is
  int32_t data = 1;
  const std::vector<std::pair<const char*, void (*)(List*&, List*&, int32_t*)>> ops = {
      {"Dispose", [](List*& l, List*&, int32_t*) { ListDispose(l); }},
      {"DisposeAll", [](List*& l, List*&, int32_t*) { ListDisposeAll(l); }},
      {"Clear", [](List*& l, List*&, int32_t*) { ListClear(l); }},
      {"Node", [](List*& l, List*&, int32_t*) { EXPECT_EQ(ListNode(l, 1), nullptr); }},
      {"Item", [](List*& l, List*&, int32_t*) { EXPECT_EQ(ListItem(l, 1), nullptr); }},
      {"Insert", [](List*& l, List*&, int32_t* d) { ListInsert(l, d, 0, 1); }},
      {"Add", [](List*& l, List*&, int32_t* d) { ListAdd(l, d, 0); }},
      {"AddCopy", [](List*& l, List*&, int32_t* d) { EXPECT_EQ(ListAddCopy(l, d, 4), nullptr); }},
      {"Delete", [](List*& l, List*&, int32_t*) { ListDelete(l, 1); }},
      {"Free", [](List*& l, List*&, int32_t*) { ListFree(l, 1); }},
      {"MoveToEnd", [](List*& l, List*&, int32_t*) { ListMoveToEnd(l, 1); }},
      {"Copy", [](List*& l, List*& o, int32_t*) { ListCopy(l, o); }},
      {"AddString", [](List*& l, List*&, int32_t*) { ListAddString(l, "x"); }},
      {"InsertString", [](List*& l, List*&, int32_t*) { ListInsertString(l, "x", 1); }},
      {"String", [](List*& l, List*&, int32_t*) { EXPECT_EQ(ListString(l, 1).str(), ""); }},
      {"ReplaceString", [](List*& l, List*&, int32_t*) { ListReplaceString(l, "x", 1); }},
      {"Slice", [](List*& l, List*& o, int32_t*) { ListSlice(l, o, 1, 1, 9, 9); }},
      {"MemSize", [](List*& l, List*&, int32_t*) { EXPECT_EQ(ListMemSize(l), 0); }},
      {"Count", [](List*& l, List*&, int32_t*) { EXPECT_EQ(ListCount(l), 0); }},
      {"AddNew", [](List*& l, List*&, int32_t*) { EXPECT_EQ(ListAddNew(l, 4), nullptr); }},
  };
  for (const auto& [name, op] : ops) {
    // Cleared before each call, as otherwise the code of the previous one would satisfy the check.
    ListError() = 0;
    op(none, out, &data);
    EXPECT_EQ(ListError(), kListNoList) << name;
    EXPECT_EQ(none, nullptr) << name;
    EXPECT_EQ(out, reinterpret_cast<List*>(0x1)) << name;
  }
  // Refused insertions take no serial. This must stay ahead of the Strings call below, which
  // inserts an item.
  EXPECT_EQ(Lists().serial, 0u);
  // The operations never clear it.
  List* l = Strings({"a"});
  ListString(l, 1);
  EXPECT_EQ(ListError(), kListNoList);
  EXPECT_EQ(l->error, kListOk);
}

// ---- Records ----------------------------------------------------------------------------

struct Rec {
  int32_t handle;
  uint16_t state;
  char name[10];
};

TEST_F(ListsTest, RecordsByCopyAndBlank) {
  List* l = Strings({});
  Rec r{7, 3, "win"};
  Rec* stored = ListAddRecord(l, r);
  ASSERT_NE(stored, nullptr);
  // Changing the source afterwards shows that the list holds its own copy.
  r.handle = 99;
  EXPECT_EQ(stored->handle, 7);
  EXPECT_EQ(ListRecord<Rec>(l, 1), stored);
  EXPECT_EQ(ListNode(l, 1)->size, sizeof(Rec));
  // The block comes zeroed; handle and the last byte of name stand for the whole.
  auto* blank = static_cast<Rec*>(ListAddNew(l, sizeof(Rec)));
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->handle, 0);
  EXPECT_EQ(blank->name[9], 0);
  Rec* front = ListInsertRecord(l, Rec{1, 0, "top"}, 1);
  EXPECT_EQ(ListRecord<Rec>(l, 1), front);
  EXPECT_EQ(ListRecord<Rec>(l, 2)->handle, 7);
  EXPECT_EQ(ListCount(l), 3);
  // Position 9 is past count + 1 = 4, so the record is not stored and null comes back.
  EXPECT_EQ(ListInsertRecord(l, r, 9), nullptr);
  EXPECT_EQ(l->error, kListPastEnd);
  EXPECT_EQ(ListCount(l), 3);
  using Proc = void (*)();
  List* procs = Strings({});
  // The record here is the function pointer itself, so ListRecord returns a pointer to it that has
  // to be dereferenced.
  Proc p = +[] {};
  ListAddRecord(procs, p);
  EXPECT_EQ(*ListRecord<Proc>(procs, 1), p);
}

}  // namespace
