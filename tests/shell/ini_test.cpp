/*
 * Checks how INI files are read, written and looked up, both directly and through text buffers
 * that hold a file in memory. A test lays down a file from the host side, calls the unit with its
 * DOS name and compares the bytes that are then on the disk. Through a buffer the order is open,
 * write, close, as the file changes only at the close or in WriteAllTextBuffers. Faults injected
 * into the DOS layer show that a file which could not be read whole, or whose rewrite broke off,
 * keeps its old bytes.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "shell/ini.h"
#include "shell/textbuf.h"
#include "shell_fixture.h"

namespace {

using support::ReadHostFile;
using support::WriteHostFile;
namespace fs = std::filesystem;

// INI files and text buffers: the session started up to the text buffers.
class IniTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    // Must be set before ShellTest::SetUp, which starts the session from shell_.
    shell_.upTo = "TextBuf";
    ShellTest::SetUp();
  }
  // The DOS name of a file in the program directory.
  static ShortString P(const std::string& name) { return ShortString("P:\\") + name; }
  // Reads past the code under test, straight from the host, so line ends and encoding show as they
  // are stored.
  std::string Read(const std::string& name) { return ReadHostFile(Host(name)); }
  void Write(const std::string& name, const std::string& text) { WriteHostFile(Host(name), text); }
};

TEST_F(IniTest, WritingIntoAMissingFileCreatesHeaderAndKeyOnly) {
  EXPECT_EQ(WriteIniString("VMM", "UseXMS", "Yes", P("a.ini")), 0);
  // A new file begins with the header itself; the empty line before a new section comes only when
  // there is text above it, as in a case below.
  EXPECT_EQ(Read("a.ini"), "[VMM]\r\nUseXMS=Yes\r\n");
}

// One call of WriteIniString, with the whole file before and after it.
struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

TEST_F(IniTest, WriterPlacesAndReplacesLinesByTheFileRules) {
  const WriteCase cases[] = {
      {"above a trailing blank line", "[A]\r\nx=1\r\n\r\n[B]\r\n", "A", "y", "2",
       "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\n"},
      {"under a header followed by a header", "[A]\r\n[B]\r\nz=0\r\n", "A", "y", "2",
       "[A]\r\ny=2\r\n[B]\r\nz=0\r\n"},
      {"replacement keeps the key as it stood", "[A]\r\n  MyKey=old\r\n", "a", "MYKEY", "new",
       "[A]\r\nMyKey=new\r\n"},
      {"a blank before = is part of the key", "[A]\r\nK =1\r\n", "A", "K", "2",
       "[A]\r\nK =1\r\nK=2\r\n"},
      {"a missing section goes after an empty line", "[A]\r\nx=1\r\n", "New", "k", "v",
       "[A]\r\nx=1\r\n\r\n[New]\r\nk=v\r\n"},
      {"a header that is the last line", "[A]\r\n", "A", "k", "v", "[A]\r\nk=v\r\n"},
      {"blanks inside brackets are part of the name", "[ A ]\r\n", "A", "k", "v",
       "[ A ]\r\n\r\n[A]\r\nk=v\r\n"},
      {"only the first section of a name", "[A]\r\nx=1\r\n[B]\r\n[A]\r\nk=old\r\n", "A", "k",
       "v", "[A]\r\nk=v\r\nx=1\r\n[B]\r\n[A]\r\nk=old\r\n"},
  };
  for (const auto& c : cases) {
    // Each case lays the file down anew, so none depends on the one before.
    Write("w.ini", c.before);
    EXPECT_EQ(WriteIniString(c.section, c.key, c.value, P("w.ini")), 0) << c.name;
    // The whole text is compared, so a line that was moved, lost or doubled elsewhere in the file
    // fails too.
    EXPECT_EQ(Read("w.ini"), c.after) << c.name;
  }
}

TEST_F(IniTest, CommentsAreWrittenOnceIgnoringCase) {
  EXPECT_EQ(WriteIniComment("Принтер"_cp, "Epson=1", P("c.ini")), 0);
  // Differs from the first only in case, so it counts as already there and the first spelling
  // stays.
  EXPECT_EQ(WriteIniComment("Принтер"_cp, "EPSON=1", P("c.ini")), 0);
  // The semicolon is put in by the writer; the caller passes the bare text.
  EXPECT_EQ(Read("c.ini"), std::string("[") + std::string("Принтер"_cp) + "]\r\n;Epson=1\r\n");
}

// What is there already is not written again: the file keeps its bytes (here its LF line
// ends, which a rewrite would make CR LF), plain and through a buffer, until a value changes.
TEST_F(IniTest, AWriteOfWhatIsThereLeavesTheFileAsItIs) {
  const std::string text = "[S]\nk=1\n;note\n";
  for (const bool buffered : {false, true}) {
    SCOPED_TRACE(buffered ? "buffered" : "plain");
    Write("same.ini", text);
    if (buffered) {
      ASSERT_EQ(OpenTextBuffer(P("same.ini"), OptRewrite), 0);
    }
    EXPECT_EQ(WriteIniString("S", "k", "1", P("same.ini")), 0);
    // Section and key match in any case, so this too is a write of what is there.
    EXPECT_EQ(WriteIniString("s", "K", "1", P("same.ini")), 0);
    EXPECT_EQ(WriteIniComment("S", "NOTE", P("same.ini")), 0);
    if (buffered) {
      // The writes changed nothing in the buffer, so the close has nothing to save and says so.
      EXPECT_EQ(CloseTextBuffer(P("same.ini")), kTextNothingWritten);
    }
    EXPECT_EQ(Read("same.ini"), text);
    // The close above removed the buffer, so the changing write needs a new one.
    if (buffered) {
      ASSERT_EQ(OpenTextBuffer(P("same.ini"), OptRewrite), 0);
    }
    EXPECT_EQ(WriteIniString("S", "k", "2", P("same.ini")), 0);
    if (buffered) {
      EXPECT_EQ(CloseTextBuffer(P("same.ini")), 0);
    }
    // Once a value differs the whole file is written anew, so even the untouched comment line now
    // ends in CR LF.
    EXPECT_EQ(Read("same.ini"), "[S]\r\nk=2\r\n;note\r\n");
  }
}

TEST_F(IniTest, ReaderTakesTheFirstKeyAndKeepsBlanksAfterTheEqualsSign) {
  // The x stands above the first header and the q belongs to [T]; neither may be found when [S] is
  // asked.
  Write("r.ini", "x=top\r\n[S]\r\n;k=comment\r\nk= first \r\nk=second\r\n[T]\r\nq=1\r\n");
  // Blanks around the section name asked for do not count. In the value the blank after the equals
  // sign stays and the one at the end goes, so "k= first " gives " first". The line ";k=comment"
  // is not taken for the key.
  EXPECT_EQ(ReadIniString(" s ", "K", "def", P("r.ini")), " first");
  EXPECT_EQ(ReadIniString("S", "x", "def", P("r.ini")), "def");
  EXPECT_EQ(ReadIniString("S", "q", "def", P("r.ini")), "def");
  EXPECT_EQ(ReadIniString("S", "k", "def", P("missing.ini")), "def");
  Write("b.ini", std::string("[S]\r\n") + std::string("Частота"_cp) + " =440\r\n");
  // The blank before the equals sign belongs to the key, so the name without it is not found and
  // the default 360 comes back instead of 440.
  EXPECT_EQ(ReadIniInt("S", "Частота"_cp, 360, P("b.ini")), 360);
}

TEST_F(IniTest, IntegerForms) {
  // The value 99 is the default and marks a text refused as a whole: "42abc" is not read as 42.
  // The range is that of 32 bits, so 2147483647 passes and one more is refused. A leading $ means
  // hexadecimal, and "$FFFFFFFF" fills all 32 bits, which gives -1.
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {{"42", 42}, {"   42", 42}, {"-7", -7}, {"+7", 7}, {"$1F", 31}, {"$ff", 255},
               {"42abc", 99}, {"", 99}, {"$", 99}, {"4 2", 99}, {"2147483647", 2147483647},
               {"2147483648", 99}, {"-2147483648", INT32_MIN}, {"$FFFFFFFF", -1}};
  for (const auto& c : cases) {
    Write("i.ini", std::string("[S]\r\nk=") + c.text + "\r\n");
    EXPECT_EQ(ReadIniInt("S", "k", 99, P("i.ini")), c.expected) << '"' << c.text << '"';
  }
}

TEST_F(IniTest, TypedWritersUseTheirForms) {
  EXPECT_EQ(WriteIniBool("S", "b", true, P("t.ini")), 0);
  EXPECT_EQ(WriteIniBool("S", "c", false, P("t.ini")), 0);
  EXPECT_EQ(WriteIniInt("S", "i", -12, P("t.ini")), 0);
  EXPECT_EQ(WriteIniReal("S", "r", 0.0001, P("t.ini")), 0);
  // The real number's text is built with FormatReal itself, so the check is that the writer uses
  // the width -18, not what the digits look like.
  EXPECT_EQ(Read("t.ini"), "[S]\r\nb=Yes\r\nc=No\r\ni=-12\r\nr=" + std::string(FormatReal(0.0001, -18)) + "\r\n");
}

TEST_F(IniTest, BufferedWritesReachTheFileOnceAtClose) {
  Write("buf.ini", "[S]\r\nk=1\r\n");
  EXPECT_EQ(OpenTextBuffer(P("buf.ini"), OptRewrite), 0);
  // The name in capitals finds the buffer opened in small letters; otherwise this write would go
  // to the file and fail the next check.
  EXPECT_EQ(WriteIniString("S", "k", "2", P("BUF.INI")), 0);
  EXPECT_EQ(Read("buf.ini"), "[S]\r\nk=1\r\n");  // not yet
  // Reading goes through the buffer as well, so the program sees 2 while the disk still has 1.
  EXPECT_EQ(ReadIniString("S", "k", "", P("buf.ini")), "2");
  EXPECT_EQ(CloseTextBuffer(P("buf.ini")), 0);
  EXPECT_EQ(Read("buf.ini"), "[S]\r\nk=2\r\n");
  // The first close took the buffer away, so the second finds none.
  EXPECT_EQ(CloseTextBuffer(P("buf.ini")), kTextNoBuffer);
  EXPECT_EQ(OpenTextBuffer(P("buf.ini"), 0), 0);
  EXPECT_EQ(CloseTextBuffer(P("buf.ini")), kTextNothingWritten);  // not modified
}

TEST_F(IniTest, ASecondBufferOfTheSameNameCopiesTheFirstAndIsUsedFirst) {
  Write("two.ini", "[S]\r\nk=file\r\n");
  ASSERT_EQ(OpenTextBuffer(P("two.ini"), OptRewrite), 0);
  ASSERT_EQ(WriteIniString("S", "k", "first", P("two.ini")), 0);
  // Takes its lines from the first buffer, with k=first, and not from the file, which still has
  // k=file.
  ASSERT_EQ(OpenTextBuffer(P("two.ini"), OptRewrite), 0);
  EXPECT_EQ(ReadIniString("S", "k", "", P("two.ini")), "first");
  ASSERT_EQ(WriteIniString("S", "k", "second", P("two.ini")), 0);
  // Closes the newer buffer only. Its text goes to the file, and the older one answers again with
  // its own value, although the file now says "second".
  EXPECT_EQ(CloseTextBuffer(P("two.ini")), 0);
  EXPECT_EQ(Read("two.ini"), "[S]\r\nk=second\r\n");
  EXPECT_EQ(ReadIniString("S", "k", "", P("two.ini")), "first");  // the older buffer again
}

TEST_F(IniTest, LoadFiltersRunInTheirOrder) {
  Write("f.txt", "  abc ; note\r\n;only comment\r\n\r\n  " + std::string("Мир"_cp) + "  \r\n");
  List* lines = nullptr;
  EXPECT_EQ(LoadTextLines(P("f.txt"), OptUpperCase | OptTrimLeft | OptTrimRight |
                                          OptStripComments | OptSkipEmpty, lines), 0);
  // Of four lines two are left: the one with only a comment becomes empty and is skipped like the
  // blank one.
  ASSERT_EQ(ListCount(lines), 2);
  // The line "  abc ; note" is trimmed to "abc ; note" and then cut at the semicolon, which leaves
  // the blank before it.
  EXPECT_EQ(ListString(lines, 1), "ABC ");  // trimmed before the comment went
  EXPECT_EQ(ListString(lines, 2), "МИР"_cp);
  // The prefix goes before every line, and OptRewrite replaces the file; the second save, without
  // that option, adds to its end.
  EXPECT_EQ(SaveTextLines(P("out.txt"), lines, "> ", OptRewrite), 0);
  EXPECT_EQ(Read("out.txt"), "> ABC \r\n> " + std::string("МИР"_cp) + "\r\n");
  EXPECT_EQ(SaveTextLines(P("out.txt"), lines, "", 0), 0);  // appends
  EXPECT_EQ(Read("out.txt"), "> ABC \r\n> " + std::string("МИР"_cp) + "\r\nABC \r\n" + std::string("МИР"_cp) + "\r\n");
  // The list is emptied before the variable is handed to another load.
  ListDisposeAll(lines);
  EXPECT_EQ(LoadTextLines("", 0, lines), kTextEmptyName);
  ListDisposeAll(lines);
  EXPECT_EQ(SaveTextLines(P("x.txt"), nullptr, "", 0), kTextNothingWritten);
}

TEST_F(IniTest, LoginNameMarkerWithoutNetworkBecomesIniInPassOne) {
  // The marker is recognised in small letters here and in capitals below; without a network the
  // second argument takes its place.
  EXPECT_EQ(ExpandLoginName("P:\\%login_name.ini", "fallback"), "P:\\fallback.ini");
  Write("INI.ini", "[S]\r\n");
  Write("OPORPLAN.INI", std::string("[") + std::string("Пользователь"_cp) + "]\r\n" +
                            std::string("Файл конфигурации"_cp) + "=%MOTHER_DIR\\%LOGIN_NAME.ini\r\n");
  // In the configured path the mother directory is P: and the login name becomes INI, so
  // P:\INI.ini is looked for and found, and the name passed in is not used.
  EXPECT_EQ(ResolveIniFile(P("SAVE\\standard.ini")), "P:\\INI.ini");
  // With that file gone the first pass has nothing to find, so the second puts in the caller's
  // "standard".
  fs::remove(Host("INI.ini"));
  // Pass two: the first writable place, with the default name put in.
  EXPECT_EQ(ResolveIniFile("standard"), "P:\\standard.ini");
}

TEST_F(IniTest, FallbackKeysAreTriedWithCounters) {
  // The file named by the plain key does not exist, so the key with the counter 0 is tried next.
  // Its file is empty, which shows that being there is enough.
  Write("OPORPLAN.INI", "[User]\r\nINI file=P:\\none.ini\r\nINI file0=P:\\there.ini\r\n");
  Write("there.ini", "");
  EXPECT_EQ(ResolveIniFile(P("SAVE\\standard.ini")), "P:\\there.ini");
  // Without the configuration file there are no keys to follow, and the name comes back as it was
  // passed.
  fs::remove(Host("OPORPLAN.INI"));
  EXPECT_EQ(ResolveIniFile(P("SAVE\\standard.ini")), P("SAVE\\standard.ini"));
}

// A file that exists but cannot be read is never replaced by what little was read.
TEST_F(IniTest, AnUnreadableFileIsNotOverwritten) {
  const std::string original = "[S]\r\nkeep=1\r\n";
  Write("locked.ini", original);
  // A write has to read the file first. When that open fails the write gives up and returns the
  // DOS code negated.
  M().dos.InjectFault({"locked.ini", pc::DosOp::Open, 1, pc::kDosAccessDenied});
  EXPECT_EQ(WriteIniString("S", "k", "v", P("locked.ini")), -pc::kDosAccessDenied);
  EXPECT_EQ(Read("locked.ini"), original);

  M().dos.InjectFault({"locked.ini", pc::DosOp::Open, 1, pc::kDosAccessDenied});
  // The open reports the error but still leaves a buffer, since the next write succeeds without
  // reaching the file.
  EXPECT_EQ(OpenTextBuffer(P("locked.ini"), OptRewrite), -pc::kDosAccessDenied);
  // With the fault lifted DOS would allow the write, so only what the buffer remembers of its
  // failed load can keep the close from replacing the file.
  M().dos.ClearFaults();
  EXPECT_EQ(WriteIniString("S", "k", "v", P("locked.ini")), 0);
  EXPECT_NE(CloseTextBuffer(P("locked.ini")), 0);
  EXPECT_EQ(Read("locked.ini"), original);
}

TEST_F(IniTest, APartlyReadFileIsNotOverwritten) {
  std::string original = "[S]\r\n";
  // Makes the file nearly 29 KB long, so loading it takes more than one read and the second can be
  // made to fail.
  for (int i = 0; i < 2000; ++i) original += "key" + std::to_string(i) + "=value\r\n";
  Write("long.ini", original);
  // The buffer then holds only the beginning of the file; writing it back would cut off the rest.
  M().dos.InjectFault({"long.ini", pc::DosOp::Read, 2, pc::kIoDiskRead});
  ASSERT_EQ(OpenTextBuffer(P("long.ini"), OptRewrite), 0);  // the load itself says nothing
  EXPECT_EQ(WriteIniString("S", "k", "v", P("long.ini")), 0);
  EXPECT_NE(CloseTextBuffer(P("long.ini")), 0);
  EXPECT_EQ(Read("long.ini"), original);
}

// A teacher's file from a Linux editor: UTF-8, read as CP866, written back as UTF-8.
TEST_F(IniTest, AUtf8FileIsReadConvertedAndWrittenBackAsUtf8) {
  Write("t.ini", "[Trainer]\nScreenLockCode=Пароль1\n; комментарий\n");
  // The reader hands out CP866, whatever the encoding of the file.
  EXPECT_EQ(ReadIniString("Trainer", "ScreenLockCode", "", P("t.ini")), ShortString("Пароль1"_cp));
  EXPECT_EQ(WriteIniString("Trainer", "Variant", "7", P("t.ini")), 0);
  // The encoding is kept but the line ends are not: the LF lines come back with CR LF. The new key
  // goes to the end, after the comment.
  EXPECT_EQ(Read("t.ini"), "[Trainer]\r\nScreenLockCode=Пароль1\r\n; комментарий\r\nVariant=7\r\n");
  // The same through a text buffer.
  ASSERT_EQ(OpenTextBuffer(P("t.ini"), OptRewrite), 0);
  EXPECT_EQ(WriteIniString("Trainer", "Variant", "8", P("t.ini")), 0);
  EXPECT_EQ(CloseTextBuffer(P("t.ini")), 0);
  EXPECT_EQ(Read("t.ini"), "[Trainer]\r\nScreenLockCode=Пароль1\r\n; комментарий\r\nVariant=8\r\n");
}

TEST_F(IniTest, ACp866FileAndAnAsciiFileStayAsTheyAre) {
  const struct {
    const char* name;
    std::string text;
    // The value as the program sees it. For mix.ini that is the raw UTF-8 bytes, since the file
    // counts as CP866 and nothing is converted.
    std::string want;
  } cases[] = {
      {"cp.ini", "[S]\r\nk=" + std::string("Пароль"_cp) + "\r\n", std::string("Пароль"_cp)},
      // Mostly UTF-8 but one byte that is not: the whole file is CP866.
      {"mix.ini", "[S]\r\nk=Пароль\r\nx=" + std::string("а"_cp) + "\r\n", "Пароль"},
      {"ascii.ini", "[S]\r\nk=QWZ!\r\n", "QWZ!"},
  };
  for (const auto& c : cases) {
    Write(c.name, c.text);
    EXPECT_EQ(ReadIniString("S", "k", "", P(c.name)), ShortString(c.want)) << c.name;
    // Writes back the value just read, so any conversion made only one way would show as changed
    // bytes.
    EXPECT_EQ(WriteIniString("S", "k", ReadIniString("S", "k", "", P(c.name)), P(c.name)), 0) << c.name;
    EXPECT_EQ(Read(c.name), c.text) << c.name;
  }
}

// CP866 bytes that happen to be well-formed UTF-8 ("ции" is a CJK character, "╨Р" the
// letter А) would read back otherwise from a file of nothing else: such a file is written
// as UTF-8, plain and through a buffer, and every later write keeps what was there.
TEST_F(IniTest, ACp866ValueThatLooksLikeUtf8ReadsBackAsWritten) {
  const std::string_view values[] = {"ции"_cp, "╨Р"_cp, "x╨Р╨Сy"_cp};
  for (const bool buffered : {false, true}) {
    for (const std::string_view v : values) {
      SCOPED_TRACE(testing::Message() << v << (buffered ? " buffered" : " plain"));
      // Plain ASCII is the same in both encodings, so only the value written next decides how the
      // file is stored.
      Write("u.ini", "[S]\r\nk=QWZ!\r\n");
      if (buffered) {
        ASSERT_EQ(OpenTextBuffer(P("u.ini"), OptRewrite), 0);
      }
      EXPECT_EQ(WriteIniString("S", "v", v, P("u.ini")), 0);
      if (buffered) {
        EXPECT_EQ(CloseTextBuffer(P("u.ini")), 0);
      }
      EXPECT_TRUE(pc::IsValidUtf8(Read("u.ini")));
      EXPECT_EQ(ReadIniString("S", "v", "", P("u.ini")), ShortString(v));
      // A second write has to read the file again first, so an encoding guessed wrongly would
      // spoil v here.
      EXPECT_EQ(WriteIniString("S", "w", "Пароль"_cp, P("u.ini")), 0);
      EXPECT_EQ(ReadIniString("S", "v", "", P("u.ini")), ShortString(v));
      EXPECT_EQ(ReadIniString("S", "w", "", P("u.ini")), ShortString("Пароль"_cp));
      EXPECT_EQ(ReadIniString("S", "k", "", P("u.ini")), ShortString("QWZ!"));
    }
  }
}

// A character the code page lacks reads as code 0 and the file is never written over; so
// is a line too long for a text line, whether it is CP866 or UTF-8.
TEST_F(IniTest, FilesWhoseLinesCannotBeHeldWholeAreNotOverwritten) {
  // With "k=" in front this makes a line of 302 bytes, over the 255 that a text line holds.
  const std::string longValue(300, 'x');
  const struct {
    const char* name;
    std::string text;
    int status;
  } cases[] = {
      {"euro.ini", "[S]\nk=Цена€\n", kTextNotInCodePage},
      {"long.ini", "[S]\r\nk=" + longValue + "\r\n", kTextLineTooLong},
      {"longutf.ini", "[S]\nk=" + std::string(200, 'x') + "жжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжж\n",
       kTextLineTooLong},
  };
  for (const auto& c : cases) {
    Write(c.name, c.text);
    EXPECT_EQ(WriteIniString("S", "other", "1", P(c.name)), c.status) << c.name;
    // Through a buffer both the open and the write return 0; the reason comes out only at the
    // close, so a caller must look at that result.
    ASSERT_EQ(OpenTextBuffer(P(c.name), OptRewrite), 0) << c.name;
    EXPECT_EQ(WriteIniString("S", "other", "1", P(c.name)), 0) << c.name;
    EXPECT_EQ(CloseTextBuffer(P(c.name)), c.status) << c.name;
    EXPECT_EQ(Read(c.name), c.text) << c.name;
  }
  // Such a file can still be read: the value is cut nowhere, and only the euro sign is replaced.
  EXPECT_EQ(ReadIniString("S", "k", "", P("euro.ini")), ShortString("Цена"_cp) + std::string(1, kTextMissingChar));
  // Over 255 bytes in UTF-8 but not once converted: read whole, and written back whole.
  const std::string fits = "[S]\nk=" + std::string(200, 'x') + "жжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжж\n";
  // Checks the sample itself: each Cyrillic letter takes two bytes in UTF-8 and one in CP866, so
  // the line is too long only before it is converted.
  ASSERT_GT(fits.size(), 255u);
  Write("fits.ini", fits);
  EXPECT_EQ(WriteIniString("S", "other", "1", P("fits.ini")), 0);
  std::string want = fits + "other=1\n";
  std::string got = Read("fits.ini");
  // The sample ends its lines with LF and the writer with CR LF; apart from that the text must be
  // the same.
  std::erase(got, '\r');
  EXPECT_EQ(got, want);
}

TEST_F(IniTest, AnInterruptedRewriteLeavesTheOldFile) {
  const std::string original = "[S]\r\nk=old\r\n";
  Write("full.ini", original);
  // The new text first goes to a temporary file whose name ends in .$$$, so a failure there comes
  // before the old file is touched.
  M().dos.InjectFault({".$$$", pc::DosOp::Write, 1, pc::kIoDiskWrite});
  EXPECT_LT(WriteIniString("S", "k", "new", P("full.ini")), 0);
  EXPECT_EQ(Read("full.ini"), original);
  for (const auto& e : fs::directory_iterator(Host("")))  // no temporary file stays
    EXPECT_EQ(e.path().filename().string().find("$$$"), std::string::npos) << e.path();
  // The fault was used up by one write, so the same call now goes through.
  EXPECT_EQ(WriteIniString("S", "k", "new", P("full.ini")), 0);
  EXPECT_EQ(Read("full.ini"), "[S]\r\nk=new\r\n");
}

// Programs sharing one program directory that end together each rewrite the same
// configuration file: it is always one writer's whole text, never a mix or a part, and no
// temporary file stays behind.
TEST_F(IniTest, WritersEndingTogetherNeverCorruptTheFile) {
  constexpr int kWriters = 4, kRounds = 150, kLines = 60;
  // The bytes that the finished file of writer w must have; each child builds the same lines as a
  // list.
  auto text = [](int w) {
    std::string t;
    for (int i = 0; i < kLines; ++i)
      t += "writer" + std::to_string(w) + "_line" + std::to_string(i) + "=" + std::string(40, 'a' + w) + "\r\n";
    return t;
  };
  // Holds the children back: each waits in read until the last write end is closed, and the end of
  // file then wakes them together.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t child = fork();
    if (child == 0) {
      // Each child has to close its own copy of the write end, or the pipe would never come to its
      // end and all would wait forever.
      close(go[1]);
      char c;
      (void)!read(go[0], &c, 1);  // all start at once
      List* lines = nullptr;
      ListCreate(lines);
      for (int i = 0; i < kLines; ++i)
        ListAddString(lines, "writer" + std::to_string(w) + "_line" + std::to_string(i) + "=" +
                                 std::string(40, 'a' + w));
      int failures = 0;
      for (int r = 0; r < kRounds; ++r)
        failures += SaveTextLines(P("SAVE\\standard.ini"), lines, "", OptRewrite | OptMakePath) != 0;
      // Leaves at once, without the exit handlers the child inherited from the test program; the
      // exit code is all that the parent learns of failures.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  close(go[0]);
  close(go[1]);
  std::set<std::string> valid;
  for (int w = 0; w < kWriters; ++w) valid.insert(text(w));
  int seen = 0, bad = 0;
  // Looks at the file again and again while the writers work. WNOHANG keeps waitpid from blocking,
  // so the looks go on until the last child has ended.
  for (int alive = kWriters; alive > 0;) {
    // Before the first writer has finished there may be no file, which is not counted as a look.
    if (fs::exists(Host("SAVE/standard.ini"))) {
      ++seen;
      // A look is good only if the text equals one writer's whole text; a mixed or shortened file
      // is not in the set.
      bad += valid.count(Read("SAVE/standard.ini")) == 0;
    }
    int status = 0;
    pid_t done = waitpid(-1, &status, WNOHANG);
    if (done > 0) {
      --alive;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
  }
  EXPECT_EQ(bad, 0) << "of " << seen << " looks";
  EXPECT_EQ(valid.count(Read("SAVE/standard.ini")), 1u);
  for (const auto& e : fs::directory_iterator(Host("SAVE")))
    EXPECT_EQ(e.path().filename(), "standard.ini");
}

TEST_F(IniTest, ExitProcedureReportsABufferItCouldNotSave) {
  Write("bad.ini", "[S]\r\nk=1\r\n");
  ASSERT_EQ(OpenTextBuffer(P("bad.ini"), OptRewrite), 0);
  ASSERT_EQ(WriteIniString("S", "k", "2", P("bad.ini")), 0);
  // The file does not exist and the open says so, yet a buffer is made; the write fills it and the
  // end saves it as a new file.
  ASSERT_EQ(OpenTextBuffer(P("good.ini"), OptRewrite), -pc::kDosFileNotFound);
  ASSERT_EQ(WriteIniString("S", "k", "3", P("good.ini")), 0);
  // Hits only the temporary file of bad.ini, to show that one buffer that fails does not keep the
  // other from being saved.
  M().dos.InjectFault({"bad.$$$", pc::DosOp::Open, 1, pc::kDosAccessDenied});
  WriteAllTextBuffers();
  std::string out = ConsoleOut();
  std::erase(out, '\r');
  // The number is the DOS code for access denied, negated, and the file is named in capitals
  // although it was opened in small letters.
  EXPECT_EQ(pc::Utf8ToCp866(out), "\n" + std::string("Ошибка #"_cp) + "-5" +
                                      std::string(" при сохранении файла "_cp) + "P:\\BAD.INI!\n");
  EXPECT_EQ(Read("good.ini"), "[S]\r\nk=3\r\n");
  EXPECT_EQ(Read("bad.ini"), "[S]\r\nk=1\r\n");
  EXPECT_EQ(TextBuf().registry, nullptr);
}

// What the program did not write at its end stays unwritten when the session goes, and the
// buffers' memory comes back.
TEST_F(IniTest, TheStopFreesTheBuffersWithoutWritingThem) {
  const std::size_t before = M().heap.MemAvail();
  Write("a.ini", "[S]\r\nk=1\r\n");
  ASSERT_EQ(OpenTextBuffer(P("a.ini"), OptRewrite), 0);
  ASSERT_EQ(WriteIniString("S", "k", "2", P("a.ini")), 0);
  // Makes sure that the buffer did take memory from the heap; without this the comparison after
  // the stop would prove nothing.
  ASSERT_LT(M().heap.MemAvail(), before);
  // Only frees the buffers, modified or not. Saving them is the work of WriteAllTextBuffers, which
  // is not called here.
  TextBufStop();
  EXPECT_EQ(TextBuf().registry, nullptr);
  EXPECT_GE(M().heap.MemAvail(), before);
  EXPECT_EQ(Read("a.ini"), "[S]\r\nk=1\r\n");
}

}  // namespace
