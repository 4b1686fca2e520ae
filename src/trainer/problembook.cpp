/*
 * Reads the teacher's and the student's problem folders into the session's ProblemBookState and
 * lets the student pick from them. LoadProblemBook finds the folders and turns their files into
 * entries; BookItems lines these up as buttons, BookPages splits the buttons into boxes that fit
 * the screen, and PickFromBook shows the pages until a choice is made. Buttons point into the
 * loaded entries, so a list built before a reload must not be used after it. A separate pair of
 * calls puts a hook on the closing key of boxes and takes it out again, to learn whether F4 was
 * pressed.
 */
#include "trainer/problembook.h"

#include <cerrno>
#include <utility>

#include "dialogs/setbox.h"
#include "platform/machine.h"
#include "platform/sharedfile.h"
#include "services/strnum.h"
#include "trainer/prompts.h"
#include "trainer/session.h"
#include "trainer/task.h"
#include "trainer/teacherini.h"
#include "trainer/texts.h"

namespace {

constexpr KeyCode kKeyF4 = kKeyF1 - 3;
// Characters of a title on its button, and mistakes of a file in its box.
constexpr std::size_t kBookItemMax = 40, kBoxMistakes = 8;

// The ending is compared in upper case, so a.txt and A.TXT both pass. A bare ".txt" fails, as
// something must stand before the ending, and so does a name that starts with a dot.
bool ProblemFileName(std::string_view cp866) {
  return cp866.size() > kBookFileExt.size() && cp866[0] != '.' &&
         UpCaseStr(cp866.substr(cp866.size() - kBookFileExt.size())).view() == kBookFileExt;
}

// A file that cannot be read still gives an entry, with the reason as its one mistake and no title
// or problem, so it stays visible in the list.
BookEntry ReadBookEntry(const std::string& hostFolder, const std::string& hostName, bool own) {
  BookEntry e;
  e.own = own;
  e.name = ShortString(pc::Utf8ToCp866(hostName));
  std::string bytes;
  bool cut = false;
  // One byte past the bound, so that a longer file is named as one.
  const int error = pc::ReadPlainFile(hostFolder, "", hostName, transport::kMaxProblemFileBytes + 1, bytes, cut);
  if (error != 0) {
    e.mistakes.push_back(e.name + ": " +
                         (error == EMLINK ? ShortString(Text(TextId::BookFileLinked))
                                          : ShortString(Text(TextId::BookFileNotRead)) + std::to_string(error)));
    return e;
  }
  const transport::ProblemFile f = transport::ReadProblemFile(bytes);
  e.mistakes = ProblemFileMistakes(e.name.view(), f);
  e.title = ShortString(f.title);
  e.problem = f.problem;
  return e;
}

// Each note starts with a line break, because it is added below the question. At most one of the
// three folder notes appears; the two counts come on top of it whenever they are above zero.
void FolderNotes(const BookFolder& f, ShortString& s) {
  if (!f.named) return;
  const ShortString folder = ShortString(Text(TextId::BookFolderWord)) + f.shown;
  if (f.error == ENOENT || f.error == ENOTDIR)
    s += "\r" + folder + Text(TextId::BookFolderMissing);
  else if (f.error != 0)
    s += "\r" + folder + Text(TextId::BookFolderNotRead);
  else if (f.entries.empty() && !f.shown.empty())
    s += "\r" + folder + Text(TextId::BookFolderEmpty);
  if (f.leftOut > 0) s += "\r" + ShortString(Text(TextId::BookLeftOut)) + std::to_string(kBookFilesMax) + ": " + std::to_string(f.leftOut);
  if (f.skipped > 0) s += "\r" + ShortString(Text(TextId::BookSkipped)) + std::to_string(f.skipped);
}

// A box text of the question and the buttons of items; longer than a box holds when too many.
std::string PageText(const ProblemBookState& st, const std::vector<BookItem>& items) {
  std::string s = BookQuestionText(st).str() + "\r";
  for (const BookItem& i : items) s += kItemMark + BookItemText(i).str();
  return s;
}

// The key is passed on whether or not it was F4, so the hook that was there before loses nothing.
void NoteOwnKey(KeyCode key) {
  ProblemBookState& st = ProblemBook();
  if (key == kKeyF4) st.ownKeyPressed = true;
  if (st.nextClosingHook) st.nextClosingHook(key);
}

}  // namespace

ProblemBookState& ProblemBook() { return Current<Session>().problemBook; }

BookFolder ReadBookFolder(const std::string& hostFolder, bool own) {
  BookFolder f;
  f.named = true;
  std::vector<std::string> names;
  int notPlain = 0, leftOut = 0;
  // Files of other names are listed too, so that they take no problem file's place.
  f.error = pc::ListPlainFiles(hostFolder, "", kBookFilesMax * 10, names, notPlain, leftOut);
  if (f.error != 0) return f;
  f.skipped = notPlain;
  f.leftOut = leftOut;
  for (const std::string& n : names) {
    if (!ProblemFileName(pc::Utf8ToCp866(n))) {
      ++f.skipped;
      continue;
    }
    // With 103 problem files the first 100 become entries and 3 are added to leftOut; the later
    // ones are counted without being opened.
    if (f.entries.size() >= kBookFilesMax) {
      ++f.leftOut;
      continue;
    }
    f.entries.push_back(ReadBookEntry(hostFolder, n, own));
  }
  return f;
}

BookFolderName TeacherBookFolder() {
  const std::size_t files = TeacherIniFiles().size();
  for (std::size_t i = 0; i < files; ++i) {
    const std::optional<ShortString> task = TeacherFileSetting(i, kTaskKey);
    const std::optional<ShortString> tasks = TeacherFileSetting(i, kTasksKey);
    if (!task && !tasks) continue;
    // The first file that has either key ends the search, even when the outcome is no folder. An
    // empty Tasks= there hides a folder named in a later file, and a Task that is not empty wins
    // over Tasks beside it. An empty Task beside a filled Tasks still gives the folder.
    if ((task && !task->empty()) || !tasks || tasks->empty()) return {};
    // The list of flags may be shorter than the list of files; a file without a flag counts as not
    // shared.
    const bool shared = i < TeacherIni().shared.size() && TeacherIni().shared[i];
    return {DosNameInFolder(TeacherIni().files[i].view(), tasks->view()), *tasks, shared};
  }
  return {};
}

void LoadProblemBook() {
  ProblemBookState& st = ProblemBook();
  pc::Dos& dos = pc::PC().dos;
  // Both folders are cleared first, so a folder that is gone or no longer named leaves no entries
  // from the last load.
  st.book = {};
  st.own = {};
  if (const BookFolderName name = TeacherBookFolder(); !name.dosName.empty()) {
    int error = 0;
    const std::optional<std::string> host = dos.ToHost(name.dosName, &error);
    // A name that has no host path is kept as a named folder with ENOENT, so that the question can
    // say it is missing.
    st.book = host ? ReadBookFolder(*host, false) : BookFolder{true, {}, ENOENT};
    // The shared directory's book is never taken through a link a student may have put there.
    if (name.shared && st.book.error == 0 && !dos.IsPlainDir(name.dosName)) st.book = BookFolder{true, {}, ELOOP};
    // Set last, since the assignments above replace the whole folder and would wipe it.
    st.book.shown = name.shown;
  }
  // The student's own folder not there yet is no fault: nothing is said of it.
  if (const std::optional<std::string> host = dos.ToHost(kOwnTasksDir); host) {
    BookFolder own = ReadBookFolder(*host, true);
    if (own.error == 0) st.own = std::move(own);
  }
}

bool BookWanted(const ProblemBookState& st) { return st.book.named || !st.own.entries.empty(); }

// The random problem is offered when no teacher's entry is free of mistakes; the student's own
// entries do not count here. Two teacher's files that both have mistakes give Random, the two
// marked entries, the student's own and New. New is always there, so the list is never empty.
std::vector<BookItem> BookItems(const ProblemBookState& st) {
  std::vector<BookItem> items;
  bool usable = false;
  for (const BookEntry& e : st.book.entries) usable = usable || e.mistakes.empty();
  if (!usable) items.push_back({BookItem::Kind::Random});
  for (const BookEntry& e : st.book.entries) items.push_back({BookItem::Kind::Entry, &e});
  for (const BookEntry& e : st.own.entries) items.push_back({BookItem::Kind::Entry, &e});
  items.push_back({BookItem::Kind::New});
  return items;
}

ShortString BookItemText(const BookItem& item) {
  switch (item.kind) {
    case BookItem::Kind::Random: return ShortString(Text(TextId::BookRandomItem));
    case BookItem::Kind::New: return ShortString(Text(TextId::BookNewItem));
    case BookItem::Kind::More: return ShortString(Text(TextId::BookMoreItem));
    case BookItem::Kind::Entry: break;
  }
  const BookEntry& e = *item.entry;
  ShortString s = (e.title.empty() ? e.name : e.title).substr(0, kBookItemMax);
  // The box's own marks stay out of a title.
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '~' || s[i] == kItemMark || s[i] == kLeftAlignMark || s[i] == '\r') s[i] = ' ';
  // The marks are added after the title was cut to 40 characters, so a long title cannot push them
  // out.
  if (e.own) s += Text(TextId::BookOwnMark);
  if (!e.mistakes.empty()) s += Text(TextId::BookBadMark);
  return s;
}

ShortString BookQuestionText(const ProblemBookState& st) {
  ShortString s(Text(TextId::BookQuestion));
  FolderNotes(st.book, s);
  return s;
}

// Pages are filled greedily, each trial including the More button if items remain. With 12 items
// of which nine fit beside More, the first page has nine and More, the second the other three.
std::vector<std::vector<BookItem>> BookPages(const ProblemBookState& st,
                                             const std::function<bool(std::string_view)>& fits) {
  const std::vector<BookItem> items = BookItems(st);
  std::vector<std::vector<BookItem>> pages;
  std::size_t at = 0;
  while (at < items.size()) {
    std::vector<BookItem> page;
    // As many as fit with "Дальше..." after them; the last page without it.
    while (at < items.size()) {
      page.push_back(items[at]);
      std::vector<BookItem> tried = page;
      if (at + 1 < items.size()) tried.push_back({BookItem::Kind::More});
      const std::string text = PageText(st, tried);
      // The first button of a page stays even if it does not fit. Otherwise the page would be
      // empty, at would not move and the loop would never end.
      if (page.size() > 1 && (text.size() > ShortString::kMax || tried.size() > kBoxButtonsMax || !fits(text))) {
        page.pop_back();
        break;
      }
      ++at;
    }
    if (at < items.size()) page.push_back({BookItem::Kind::More});
    pages.push_back(std::move(page));
  }
  return pages;
}

// Ends with the random problem, the editor or an entry without mistakes; anything else shows a
// page again. There is at least one page, as the list is never empty, so pages[0] exists.
BookPick PickFromBook() {
  ProblemBookState& st = ProblemBook();
  const auto fits = [](std::string_view text) { return BoxFitsScreen(text, kChoiceBoxExtra); };
  const std::vector<std::vector<BookItem>> pages = BookPages(st, fits);
  for (std::size_t page = 0;;) {
    const std::vector<BookItem>& items = pages[page];
    // The answer counts buttons from 1, in the order of the page's items.
    const int chosen = Prompts().ChoiceBox(Text(TextId::BookTitle), PageText(st, items), 1);
    // Esc: the list from its first page again; a choice is the start's only way on.
    if (chosen < 1 || chosen > static_cast<int>(items.size())) {
      page = 0;
      continue;
    }
    const BookItem& item = items[static_cast<std::size_t>(chosen - 1)];
    switch (item.kind) {
      case BookItem::Kind::Random: return BookPick::Random;
      case BookItem::Kind::New: return BookPick::Editor;
      case BookItem::Kind::More: page = (page + 1) % pages.size(); continue;
      case BookItem::Kind::Entry: break;
    }
    const BookEntry& e = *item.entry;
    if (e.mistakes.empty()) {
      UseTaskProblem(e.problem, (e.title.empty() ? e.name : e.title).view());
      return BookPick::Problem;
    }
    ShortString text = ShortString(kTaskCannotUse);
    for (std::size_t i = 0; i < e.mistakes.size() && i < kBoxMistakes; ++i) text += "\r" + e.mistakes[i];
    // With 11 mistakes the box lists eight and then gives the full count, 11. After it the same
    // page comes back, because page is unchanged.
    if (e.mistakes.size() > kBoxMistakes) text += "\r" + ShortString(kTaskMoreMistakes) + std::to_string(e.mistakes.size());
    Prompts().MessageBox(kTaskTitle, text.view());
  }
}

// Must be followed by OwnTaskKeyPressed before it is called again: a second call in a row would
// store NoteOwnKey as its own successor, and the hook would call itself without end.
void WatchOwnTaskKey() {
  ProblemBookState& st = ProblemBook();
  st.ownKeyPressed = false;
  st.nextClosingHook = SetBoxUnit().ClosingKeyHook;
  SetBoxUnit().ClosingKeyHook = NoteOwnKey;
}

bool OwnTaskKeyPressed() {
  ProblemBookState& st = ProblemBook();
  // The old hook is put back only while ours is still the one installed; a hook set by someone
  // else since then is left in place.
  if (SetBoxUnit().ClosingKeyHook == NoteOwnKey) SetBoxUnit().ClosingKeyHook = st.nextClosingHook;
  st.nextClosingHook = nullptr;
  // Reading the flag also clears it, so one press is reported once.
  return std::exchange(st.ownKeyPressed, false);
}
