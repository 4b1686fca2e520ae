#pragma once
// The problems a student picks from at the start: the teacher's problem book (Tasks=FOLDER
// in OPORPLAN.INI, relative to that file's folder), then the student's own problems that the
// table editor saved in SAVE\tasks\. The folders are read as untrusted: only plain files
// whose names end in .txt, none through a link nor one with a second hard link, at most
// kBookFilesMax of them (the first by name), each no further than a problem file may be
// long. A file that cannot be used stays in the list, marked, with its mistakes.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "input/kbdevents.h"
#include "services/shortstr.h"
#include "transport/problem.h"

inline constexpr std::size_t kBookFilesMax = 100;
inline constexpr std::string_view kBookFileExt = ".TXT";

struct BookEntry {
  bool own = false;                   // the student's, from SAVE\tasks
  ShortString name;                   // the file's name, CP866
  ShortString title;                  // CP866; empty without one
  std::vector<ShortString> mistakes;  // why it cannot be used; none when it can
  transport::Problem problem;         // balanced, its dummy added
};

// One folder as read.
struct BookFolder {
  bool named = false;  // there is such a folder to read (Tasks=, or the own folder)
  ShortString shown;   // the folder as named, CP866
  int error = 0;       // errno of the folder itself; 0 when it was read
  int skipped = 0;     // links, folders, other names: left out
  int leftOut = 0;     // plain .txt files past kBookFilesMax
  std::vector<BookEntry> entries;
};

// Reads the problem files of a host folder.
BookFolder ReadBookFolder(const std::string& hostFolder, bool own);

struct ProblemBookState {
  BookFolder book;  // the teacher's
  BookFolder own;   // the student's
  bool ownKeyPressed = false;  // F4 closed the first exercise's greeting
  void (*nextClosingHook)(KeyCode key) = nullptr;  // the boxes' hook before ours
};

ProblemBookState& ProblemBook();

// The teacher's Tasks= (the first teacher's file with Task or Tasks decides: with both, Task)
// as a DOS folder name and as written; empty without one.
struct BookFolderName {
  std::string dosName;
  ShortString shown;
  bool shared = false;  // named in the shared directory's file
};
BookFolderName TeacherBookFolder();
// Reads both folders anew.
void LoadProblemBook();

// One button of the list.
struct BookItem {
  enum class Kind { Random, Entry, New, More } kind = Kind::Random;
  const BookEntry* entry = nullptr;
};
// The list's buttons: the teacher's problems, the student's own, the new one; the program's
// own random problem first when there is no teacher's problem that can be used.
std::vector<BookItem> BookItems(const ProblemBookState& st);
// A button's text (CP866).
ShortString BookItemText(const BookItem& item);
// The lines above the buttons: the question, and what the folders left out.
ShortString BookQuestionText(const ProblemBookState& st);
// Whether the list is shown at the start: a teacher's folder is named or own problems exist.
bool BookWanted(const ProblemBookState& st);
// The pages of the list: as many buttons a page as fits (the last one then "Дальше...").
// fits tells whether a box text lies whole on the screen.
std::vector<std::vector<BookItem>> BookPages(const ProblemBookState& st,
                                             const std::function<bool(std::string_view)>& fits);

// What the student picked at the start.
enum class BookPick { Random, Problem, Editor };
// The list in choice boxes, page after page: a problem picked is the run's (its mistakes
// are shown instead when it has any, and the list comes again).
BookPick PickFromBook();

// F4 closing the first exercise's greeting asks for the student's own problem: the boxes'
// closing hook notes it (the hook found there still sees every key) until taken out again.
void WatchOwnTaskKey();
// The hook taken out; whether F4 was pressed.
bool OwnTaskKeyPressed();
