/*
 * Exercises the file services: path handling, opening and closing through a registry of open
 * files, small helpers such as DeleteFile, and the choice of a temporary directory. Tests act
 * through DOS names and check the result through the host's file system. OpenFile adds a record
 * and CloseFile removes it, so the registry count and the free heap show whether a path leaves
 * something behind. The run time's I/O result is shared by these services: it stays pending until
 * IOResult reads it, while PeekIOResult only looks, and several tests clear it before the next
 * step.
 */
#include <string>
#include <utility>
#include <vector>

#include "svc_fixture.h"

namespace {

using svctest::ReadHostFile;
using svctest::ServicesTest;
using svctest::WriteHostFile;
namespace fs = std::filesystem;

// Temp gives the host path and T the DOS name of the same place, so a test can act through one and
// check through the other without depending on the code it tests.
class FilesTest : public ServicesTest {
 protected:
  pc::RunTime& Rt() { return M().runtime; }
  fs::path Temp() { return dir_ / "temp"; }
  // DOS name of a file in the temporary directory; T("") is the directory itself.
  ShortString T(const std::string& name) { return name.empty() ? Dos(Temp()) : Dos(Temp()) + "\\" + name; }
};

// ---------------------------------------------------------------------------------------
// Names

struct NameCase {
  // The arg field is used by the ChangeExt cases only; the cases for ExpandMotherDir leave it
  // empty.
  const char* in;
  const char* arg;
  const char* out;
};

// The argument is cut to four characters and gets a dot if it has none: "extension" becomes "exte"
// and then ".exte", while ".extension" becomes ".ext". A dot in a directory name, as in PRO.G,
// does not count as the start of an extension.
TEST_F(FilesTest, ChangeExtKeepsDriveDirectoryAndBase) {
  const NameCase cases[] = {
      {"C:\\PROG\\TRAIN.EXE", "err", "C:\\PROG\\TRAIN.err"},
      {"C:\\PROG\\TRAIN.EXE", ".err", "C:\\PROG\\TRAIN.err"},
      {"C:\\PROG\\TRAIN", "INI", "C:\\PROG\\TRAIN.INI"},
      {"C:\\PRO.G\\TRAIN", "err", "C:\\PRO.G\\TRAIN.err"},
      {"TRAIN.EXE", "extension", "TRAIN.exte"},
      {"TRAIN.EXE", ".extension", "TRAIN.ext"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChangeExt(c.in, c.arg), c.out) << c.in << " + " << c.arg;
}

TEST_F(FilesTest, AddSlashAndDirOf) {
  // An empty path stays empty; a slash added here would turn "no directory" into the root.
  EXPECT_EQ(AddSlash(""), "");
  EXPECT_EQ(AddSlash("C:"), "C:\\");
  EXPECT_EQ(AddSlash("C:\\"), "C:\\");
  EXPECT_EQ(AddSlash("C:\\TEMP"), "C:\\TEMP\\");
  EXPECT_EQ(DirOf("C:\\TRAIN\\SAVE\\standard.ini"), "C:\\TRAIN\\SAVE\\");
  // The drive letter's colon ends a directory part as a backslash does, so "C:" comes back without
  // a slash, which would change its meaning from the drive's current directory to its root.
  EXPECT_EQ(DirOf("C:X.INI"), "C:");
  EXPECT_EQ(DirOf("X.INI"), "");
}

TEST_F(FilesTest, ProgramDirectoryIsTheProgramsDriveRoot) {
  EXPECT_EQ(ProgramDir(), DirOf(M().dos.ProgramPath()));
  EXPECT_EQ(ProgramDir(), "P:\\");
}

TEST_F(FilesTest, ExpandMotherDirReplacesTheFirstMarkerWithoutDoublingTheSlash) {
  // Set by hand in the unit's shared state, with the closing backslash that the expansion relies
  // on: a marker followed directly by a name still gives a valid path, and a backslash after the
  // marker is swallowed. Upper and lower case are the same, and a second marker stays as it is.
  Files().programDir = "C:\\TRAIN\\";
  const NameCase cases[] = {
      {"%mother_dir\\SAVE\\standard.ini", "", "C:\\TRAIN\\SAVE\\standard.ini"},
      {"%MOTHER_DIRstandard.ini", "", "C:\\TRAIN\\standard.ini"},
      {"X=%Mother_Dir\\A;%MOTHER_DIR\\B", "", "X=C:\\TRAIN\\A;%MOTHER_DIR\\B"},
      {"no marker\\here", "", "no marker\\here"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandMotherDir(c.in), c.out) << c.in;
}

TEST_F(FilesTest, ChangeDirKeepsARootsSlashAndDropsAnotherTrailingOne) {
  ChangeDir("C:\\");
  EXPECT_EQ(Rt().IOResult(), 0);
  EXPECT_EQ(CurrentDir(), "C:\\");
  // CurrentDir answers with a closing slash, so the name is compared after AddSlash. Changing to a
  // name that ends in a slash must work too, and a failed change leaves the directory as it was.
  ChangeDir(T("") + "\\");
  EXPECT_EQ(Rt().IOResult(), 0);
  EXPECT_EQ(CurrentDir(), AddSlash(T("")));
  ChangeDir(T("missing"));
  EXPECT_EQ(Rt().IOResult(), pc::kDosPathNotFound);
  EXPECT_EQ(CurrentDir(), AddSlash(T("")));
}

TEST_F(FilesTest, ChangeOrMakeDirCreatesAMissingDirectory) {
  ChangeOrMakeDir(T("NEW"));
  EXPECT_EQ(Rt().IOResult(), 0);
  EXPECT_TRUE(fs::is_directory(Temp() / "NEW"));
  EXPECT_EQ(CurrentDir(), AddSlash(T("NEW")));
  // Only the last directory of a path is made. Here its parent is missing too, so the call fails
  // and creates nothing.
  ChangeOrMakeDir(T("NO\\SUCH"));
  EXPECT_NE(Rt().IOResult(), 0);
  EXPECT_FALSE(fs::exists(Temp() / "NO"));
}

TEST_F(FilesTest, MakePathCreatesEveryMissingDirectoryAndStaysWhereItWas) {
  ChangeDir(T(""));
  const ShortString before = CurrentDir();
  // What follows the last backslash is taken as a file name: A, B and C are made, file.ini is not.
  // Making the directories must not move the program, so the current directory is compared
  // afterwards.
  MakePath(T("A\\B\\C\\file.ini"));
  EXPECT_EQ(Rt().IOResult(), 0);
  EXPECT_TRUE(fs::is_directory(Temp() / "A" / "B" / "C"));
  EXPECT_FALSE(fs::exists(Temp() / "A" / "B" / "C" / "file.ini"));
  EXPECT_EQ(CurrentDir(), before);
  MakePath("REL\\SUB\\x.dat");  // relative to the current directory
  EXPECT_EQ(Rt().IOResult(), 0);
  EXPECT_TRUE(fs::is_directory(Temp() / "REL" / "SUB"));
}

TEST_F(FilesTest, MakePathReportsTheFirstFailure) {
  // A plain file stands where a directory is needed, so the path cannot be built, and the file
  // must survive the attempt.
  WriteHostFile(Temp() / "plain", "x");
  MakePath(T("plain\\SUB\\x.dat"));
  EXPECT_NE(Rt().IOResult(), 0);
  EXPECT_TRUE(fs::is_regular_file(Temp() / "plain"));
}

// ---------------------------------------------------------------------------------------
// OpenFile and the registry

TEST_F(FilesTest, ReadingAMissingFileFailsAndLeavesNothingBehind) {
  // A buffer of 10240 bytes is asked for below; the equal figure after the failed open shows that
  // nothing of it is kept.
  const std::size_t heap = M().heap.MemAvail();
  FileVar f;
  EXPECT_EQ(OpenFile(f, 10240, T("missing.ini"), kOpenRead | kOpenText), pc::kDosFileNotFound);
  EXPECT_EQ(OpenFileCount(), 0);
  EXPECT_EQ(M().heap.MemAvail(), heap);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(fs::exists(Temp() / "missing.ini"));
}

TEST_F(FilesTest, TextFileWithABufferIsRegisteredUntilClosed) {
  // The literal is split after \x1A because the "a" of "after" is a hex digit and would be read as
  // part of the escape. A text file ends at that byte, so the rest must not be returned as a line,
  // and a lone line feed ends a line as well as the pair does.
  WriteHostFile(Temp() / "lines.txt", "first\r\nsecond\nthird\r\n\x1A" "after eof");
  const std::size_t heap = M().heap.MemAvail();
  FileVar f;
  ASSERT_EQ(OpenFile(f, 1000, T("lines.txt"), kOpenRead | kOpenText), 0);
  EXPECT_GE(heap - M().heap.MemAvail(), 1000u);
  ASSERT_EQ(OpenFileCount(), 1);
  // The registry counts from 1, not 0.
  const OpenFileRecord* rec = OpenFileAt(1);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->handle, f.Handle());
  EXPECT_EQ(rec->mode, kOpenRead | kOpenText);
  EXPECT_EQ(rec->Name(), T("lines.txt"));
  EXPECT_EQ(rec->bufferSize, 1000);
  std::vector<std::string> lines;
  while (!f.Eof()) lines.push_back(f.ReadLn().str());
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(CloseFile(f), 0);
  EXPECT_EQ(OpenFileCount(), 0);
  EXPECT_EQ(M().heap.MemAvail(), heap);
  EXPECT_FALSE(f.IsOpen());
}

TEST_F(FilesTest, AppendAddsToAnExistingTextFileAndCreatesAMissingOne) {
  // The end-of-file byte has to be overwritten: text added after it would never be read back.
  WriteHostFile(Temp() / "log.txt", "old\r\n\x1A");
  FileVar f;
  ASSERT_EQ(OpenFile(f, 0, T("log.txt"), kOpenAppend | kOpenText), 0);
  f.WriteLn("new");
  EXPECT_EQ(CloseFile(f), 0);
  EXPECT_EQ(ReadHostFile(Temp() / "log.txt"), "old\r\nnew\r\n");

  ASSERT_EQ(OpenFile(f, 0, T("fresh.txt"), kOpenAppend | kOpenText), 0);
  f.Write("one");
  EXPECT_EQ(CloseFile(f), 0);
  EXPECT_EQ(ReadHostFile(Temp() / "fresh.txt"), "one");
}

// An append open that fails on a file that is there fails as a whole: a create would
// empty the file.
TEST_F(FilesTest, AnAppendThatCannotOpenAnExistingFileNeverEmptiesIt) {
  // Tried with and without kOpenText, as both forms of append must refuse. The casts give the two
  // list elements one type.
  for (const uint32_t mode : {uint32_t(kOpenAppend | kOpenText), uint32_t(kOpenAppend)}) {
    WriteHostFile(Temp() / "keep.txt", "old\r\n");
    M().dos.InjectFault({"keep.txt", pc::DosOp::Open, 1, pc::kDosAccessDenied});
    FileVar f;
    EXPECT_EQ(OpenFile(f, 0, T("keep.txt"), mode), pc::kDosAccessDenied) << mode;
    Rt().IOResult();
    EXPECT_FALSE(f.IsOpen()) << mode;
    EXPECT_EQ(OpenFileCount(), 0) << mode;
    EXPECT_EQ(ReadHostFile(Temp() / "keep.txt"), "old\r\n") << mode;
    M().dos.ClearFaults();
  }
}

TEST_F(FilesTest, AFileTheRegistryCannotRecordIsClosedAndTheOpenFails) {
  // The heap's error hook is taken out while the heap is filled, so a request that fails simply
  // returns null; it is put back at the end.
  const pc::HeapErrorFunc hook = M().heap.HeapError();
  M().heap.HeapError() = nullptr;
  std::vector<std::pair<void*, std::size_t>> taken;
  // Takes blocks of the current size and halves it after each refusal, from 65536 down to 8, until
  // not even 8 bytes are left for a registry record.
  for (std::size_t n = 65536; n >= 8;) {
    if (void* p = M().heap.GetMem(n)) {
      taken.push_back({p, n});
    } else {
      n /= 2;
    }
  }
  FileVar f;
  // The file itself can be created, but a file without a record could not be closed through
  // CloseFile, so the open closes it again and reports a code of its own.
  EXPECT_EQ(OpenFile(f, 0, T("new.bin"), kOpenCreate), kNoRegistryRecord);
  Rt().IOResult();
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(OpenFileCount(), 0);
  for (auto& [p, n] : taken) M().heap.FreeMem(p, n);
  M().heap.HeapError() = hook;
}

TEST_F(FilesTest, CreateOverwritesAndMakePathBuildsTheDirectories) {
  WriteHostFile(Temp() / "data.bin", "old contents");
  FileVar f;
  // The record size is 4, so the two records written below are 8 bytes, and FileSize answers 2
  // because it counts records.
  ASSERT_EQ(OpenFile(f, 4, T("data.bin"), kOpenCreate), 0);
  const uint8_t rec[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint32_t done = 0;
  f.BlockWrite(rec, 2, &done);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(f.FileSize(), 2);
  EXPECT_EQ(CloseFile(f), 0);
  EXPECT_EQ(ReadHostFile(Temp() / "data.bin"), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));

  ASSERT_EQ(OpenFile(f, 0, T("X\\Y\\made.ini"), kOpenCreate | kOpenMakePath | kOpenText), 0);
  f.WriteLn("[Section]");
  EXPECT_EQ(CloseFile(f), 0);
  EXPECT_EQ(ReadHostFile(Temp() / "X" / "Y" / "made.ini"), "[Section]\r\n");

  // Without kOpenMakePath the missing directories are not made, and the create fails without
  // leaving a record.
  EXPECT_NE(OpenFile(f, 0, T("Q\\R\\made.ini"), kOpenCreate | kOpenText), 0);
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(FilesTest, UntypedAppendModeOpensTheExistingFileForReadingAndWriting) {
  // The length is given because the text contains zero bytes, at which a plain C string would end.
  WriteHostFile(Temp() / "keys.dat", std::string("\x10\x00\x20\x00", 4));
  FileVar f;
  ASSERT_EQ(OpenFile(f, 4, T("keys.dat"), kOpenAppend), 0);
  EXPECT_EQ(f.FileSize(), 1);
  uint8_t back[4] = {};
  // Reading the only record moves the position to the end of the file, so the write that follows
  // adds a second one: 4 + 4 = 8 bytes.
  f.BlockRead(back, 1);
  EXPECT_EQ(Rt().PeekIOResult(), 0);
  EXPECT_EQ(back[0], 0x10);
  f.BlockWrite(back, 1);
  EXPECT_EQ(CloseFile(f), 0);
  EXPECT_EQ(ReadHostFile(Temp() / "keys.dat").size(), 8u);
}

TEST_F(FilesTest, ExactlyTheReadFlagOpensReadOnly) {
  WriteHostFile(Temp() / "ro.dat", "abcd");
  FileVar f;
  ASSERT_EQ(OpenFile(f, 1, T("ro.dat"), kOpenRead), 0);
  // The file was opened for reading only, so the write must fail and the content stay as it was.
  f.BlockWrite("zz", 2);
  EXPECT_NE(Rt().IOResult(), 0);
  EXPECT_EQ(CloseFile(f), 0);
  EXPECT_EQ(Files().fileMode, kAccessReadWrite);  // the usual access is back

  // With another flag beside it the file is opened for reading and writing.
  ASSERT_EQ(OpenFile(f, 1, T("ro.dat"), kOpenRead | kOpenMakePath), 0);
  // The position is at the start, so the two bytes replace "ab" and leave "zzcd".
  f.BlockWrite("zz", 2);
  EXPECT_EQ(Rt().IOResult(), 0);
  EXPECT_EQ(CloseFile(f), 0);
  EXPECT_EQ(ReadHostFile(Temp() / "ro.dat"), "zzcd");
}

TEST_F(FilesTest, CloseFileWithAPendingErrorKeepsTheFileOpenAndRegistered) {
  FileVar f;
  ASSERT_EQ(OpenFile(f, 0, T("keep.txt"), kOpenCreate | kOpenText), 0);
  f.ReadLn();  // not open for reading
  // CloseFile returns the pending error without clearing it and does nothing else. A caller has to
  // read IOResult and close again, or the file stays open and registered.
  EXPECT_EQ(CloseFile(f), pc::kIoNotInput);
  EXPECT_TRUE(f.IsOpen());
  EXPECT_EQ(OpenFileCount(), 1);
  EXPECT_EQ(Rt().IOResult(), pc::kIoNotInput);
  EXPECT_EQ(CloseFile(f), 0);
  EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(FilesTest, CloseFileLeavesAFileNotInTheRegistryAloneAndSaysSo) {
  FileVar f;
  // Opened directly through FileVar and not through OpenFile, so the registry has no record of it.
  f.Assign(T("own.txt"), true);
  f.Rewrite();
  ASSERT_EQ(Rt().IOResult(), 0);
  f.Write("data");
  EXPECT_EQ(CloseFile(f), pc::kIoNotOpen);
  EXPECT_EQ(Rt().IOResult(), pc::kIoNotOpen);
  EXPECT_TRUE(f.IsOpen());  // not ours to close
  f.Close();
  EXPECT_EQ(ReadHostFile(Temp() / "own.txt"), "data");
}

TEST_F(FilesTest, RegistryKeepsOneRecordPerOpenFile) {
  FileVar a, b, c;
  ASSERT_EQ(OpenFile(a, 0, T("a.txt"), kOpenCreate | kOpenText), 0);
  ASSERT_EQ(OpenFile(b, 0, T("b.txt"), kOpenCreate | kOpenText), 0);
  ASSERT_EQ(OpenFile(c, 0, T("c.txt"), kOpenCreate | kOpenText), 0);
  // Closing the middle one moves the later record up, so c.txt goes from place 3 to place 2. An
  // index past the end gives null, and the registry remains even when it is empty.
  EXPECT_EQ(CloseFile(b), 0);
  ASSERT_EQ(OpenFileCount(), 2);
  EXPECT_EQ(OpenFileAt(1)->Name(), T("a.txt"));
  EXPECT_EQ(OpenFileAt(2)->Name(), T("c.txt"));
  EXPECT_EQ(OpenFileAt(3), nullptr);
  EXPECT_EQ(CloseFile(a), 0);
  EXPECT_EQ(CloseFile(c), 0);
  EXPECT_TRUE(FileRegistryExists());
}

// ---------------------------------------------------------------------------------------
// Small file services

TEST_F(FilesTest, DeleteFileRemovesReadOnlyFilesToo) {
  WriteHostFile(Temp() / "ro.txt", "x");
  // DOS refuses to delete a read-only file, so DeleteFile has to take the attribute off first.
  ASSERT_EQ(M().dos.SetAttr(T("ro.txt"), pc::kAttrReadOnly), 0);
  EXPECT_EQ(DeleteFile(T("ro.txt")), 0);
  EXPECT_FALSE(fs::exists(Temp() / "ro.txt"));
  EXPECT_EQ(DeleteFile(T("ro.txt")), pc::kDosFileNotFound);
  Rt().IOResult();
}

TEST_F(FilesTest, FileExistsFileFoundAndCreateEmptyFile) {
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(T("a.dat")));
  EXPECT_FALSE(FileFound(T("*.dat")));
  CreateEmptyFile(T("a.dat"));
  EXPECT_EQ(Rt().IOResult(), 0);
  EXPECT_TRUE(FileExists(T("a.dat")));
  // FileFound searches and so accepts wildcards, and it ignores case as DOS does; FileExists is
  // for one exact name.
  EXPECT_TRUE(FileFound(T("*.dat")));
  EXPECT_TRUE(FileFound(T("A.DAT")));
  EXPECT_EQ(OpenFileCount(), 0);
  EXPECT_EQ(Rt().PeekIOResult(), 0);
  // Despite its name, CreateEmptyFile also empties a file that is already there, so check first if
  // the content matters.
  WriteHostFile(Temp() / "a.dat", "filled");
  CreateEmptyFile(T("a.dat"));
  EXPECT_EQ(fs::file_size(Temp() / "a.dat"), 0u);
  EXPECT_FALSE(FileExists(T("")));  // a directory is not a file
  Rt().IOResult();
}

// ---------------------------------------------------------------------------------------
// Temporary directory and names

TEST_F(FilesTest, TempDirTakesTempThenTmp) {
  fs::create_directories(dir_ / "tmp2");
  EXPECT_EQ(TempDir(), T(""));
  // The arguments are TEMP and then TMP; with the first empty the second is used.
  SetTemp("", (dir_ / "tmp2").string());
  EXPECT_EQ(TempDir(), Dos(dir_ / "tmp2"));
}

TEST_F(FilesTest, TempDirCreatesAMissingDirectoryAndStaysInTheCurrentOne) {
  // Starts outside the new directory, so that a move into it while it is being made would show in
  // CurrentDir.
  ChangeDir(Dos(dir_));
  const ShortString before = CurrentDir();
  SetTemp((dir_ / "newtemp").string());
  EXPECT_EQ(TempDir(), Dos(dir_ / "newtemp"));
  EXPECT_TRUE(fs::is_directory(dir_ / "newtemp"));
  EXPECT_EQ(CurrentDir(), before);
  EXPECT_EQ(Rt().PeekIOResult(), 0);
}

TEST_F(FilesTest, TempDirFallsBackWhenTempIsNotWritable) {
  fs::create_directories(dir_ / "locked");
  SetTemp((dir_ / "locked").string());
  M().dos.InjectFault({"locked", pc::DosOp::Open, 1, pc::kDosAccessDenied, 0});
  EXPECT_EQ(TempDir(), "C:\\TEMP");
  // The check for writing creates a file of its own; none may be left behind.
  EXPECT_TRUE(fs::is_empty(dir_ / "locked"));
}

// When C:\TEMP is the very place TEMP names, falling back to it would fail again: the
// current directory serves instead.
TEST_F(FilesTest, TempDirFallsBackToAnotherPlaceThanTempItself) {
  fs::create_directories(dir_ / "locked");
  fs::create_directories(dir_ / "work");
  SetTemp((dir_ / "locked").string());
  // Makes C:\TEMP lead to the same locked directory, so the first fallback is as useless as TEMP
  // itself.
  M().dos.SetHostTemp((dir_ / "locked").string());
  M().dos.InjectFault({"locked", pc::DosOp::Open, 1, pc::kDosAccessDenied, 0});
  ChangeDir(Dos(dir_ / "work"));
  EXPECT_EQ(TempDir(), Dos(dir_ / "work"));
  EXPECT_EQ(CurrentDir(), AddSlash(Dos(dir_ / "work")));
}

TEST_F(FilesTest, TempDirFallsBackWhenTempCannotBeMade) {
  WriteHostFile(dir_ / "plain", "x");
  // The parent is a plain file, so the directory can neither be entered nor created.
  SetTemp((dir_ / "plain" / "sub").string());
  ChangeDir(T(""));
  // The current directory stands in for a candidate that cannot be entered or made.
  EXPECT_EQ(TempDir(), T(""));
}

TEST_F(FilesTest, TempFileNameTakesTheFirstFreeNumberAndReservesIt) {
  CreateEmptyFile(T("0.TMP"));
  CreateEmptyFile(T("1.TMP"));
  // The answer is a name without its directory. The file is created at once, which is why the
  // second call moves on to 3 although nothing was written to 2.TMP.
  EXPECT_EQ(TempFileName(T("")), "2.TMP");
  EXPECT_TRUE(fs::exists(Temp() / "2.TMP"));
  EXPECT_EQ(fs::file_size(Temp() / "2.TMP"), 0u);
  EXPECT_EQ(TempFileName(""), "3.TMP");  // empty: the temporary directory
  EXPECT_TRUE(fs::exists(Temp() / "3.TMP"));
}

TEST_F(FilesTest, DirNotWritableLeavesNoFileBehind) {
  EXPECT_FALSE(DirNotWritable(T("")));
  EXPECT_TRUE(fs::is_empty(Temp()));
  // A directory that does not exist counts as not writable; it is not created by the question.
  EXPECT_TRUE(DirNotWritable(T("missing")));
  M().dos.InjectFault({"temp", pc::DosOp::Open, 1, pc::kDosAccessDenied, 0});
  EXPECT_TRUE(DirNotWritable(T("")));
  EXPECT_EQ(Rt().PeekIOResult(), 0);
}

TEST_F(FilesTest, HandleProbeCountsOpenFilesAndCleansUp) {
  EXPECT_EQ(HandleProbe(), 0);
  FileVar a, b;
  ASSERT_EQ(OpenFile(a, 0, T("a.txt"), kOpenCreate | kOpenText), 0);
  ASSERT_EQ(OpenFile(b, 0, T("b.txt"), kOpenCreate | kOpenText), 0);
  // Answers how many handles are in use, from the operating system's side and not from the
  // registry. It needs a file of its own for this, which must be neither counted nor left in the
  // temporary directory.
  EXPECT_EQ(HandleProbe(), 2);
  EXPECT_EQ(CloseFile(b), 0);
  EXPECT_EQ(HandleProbe(), 1);
  EXPECT_EQ(CloseFile(a), 0);
  EXPECT_EQ(HandleProbe(), 0);
  fs::remove(Temp() / "a.txt");
  fs::remove(Temp() / "b.txt");
  EXPECT_TRUE(fs::is_empty(Temp()));
}

TEST_F(FilesTest, HandleProbeIsMinusOneWhenNoFileCanBeCreated) {
  // Nowhere: TEMP, C:\TEMP and the places they fall back to.
  M().dos.InjectFault({"", pc::DosOp::Open, 1, pc::kDosAccessDenied, 0});
  // -1 is kept apart from 0, which means that no file is open.
  EXPECT_EQ(HandleProbe(), -1);
  EXPECT_EQ(M().runtime.PeekIOResult(), 0);
}

}  // namespace
