/*
 * Checks text and untyped FileVar operations on files in the fixture's temp directory. A test
 * prepares or inspects a file through its host path and opens the same file by its DOS name. A
 * failed operation leaves a code in the run time: PeekIOResult only looks at it, IOResult returns
 * and clears it, and until it is taken later operations do nothing.
 */
#include <string>

#include "svc_fixture.h"

namespace {

using svctest::ReadHostFile;
using svctest::ServicesTest;
using svctest::WriteHostFile;
namespace fs = std::filesystem;

class FileVarTest : public ServicesTest {
 protected:
  pc::RunTime& Rt() { return M().runtime; }
  fs::path Host(const std::string& name) { return dir_ / "temp" / name; }
  ShortString T(const std::string& name) { return Dos(dir_ / "temp") + "\\" + name; }
};

TEST_F(FileVarTest, ReadLnKnowsEveryLineEndAndStopsAtCtrlZ) {
  const std::string longLine(300, 'x');
  WriteHostFile(Host("t.txt"), "cr lf\r\nlf\ncr\rnone\r\n\r\n" + longLine + "\nlast\x1A" "hidden");
  FileVar f;
  f.Assign(T("t.txt"), true);
  f.Reset();
  ASSERT_EQ(Rt().IOResult(), 0);
  std::vector<std::string> lines;
  while (!f.Eof()) lines.push_back(f.ReadLn().str());
  // The 300 x's are cut to 255 and the other 45 are dropped, as the next string is already "last".
  EXPECT_EQ(lines, (std::vector<std::string>{"cr lf", "lf", "cr", "none", "", std::string(255, 'x'), "last"}));
  EXPECT_EQ(f.ReadLn(), "");  // stays at the end
  f.Close();
  EXPECT_EQ(Rt().IOResult(), 0);
}

TEST_F(FileVarTest, TextWritesGoThroughTheBufferAndAllReachTheFile) {
  FileVar f;
  f.Assign(T("w.txt"), true);
  f.Rewrite();
  std::string want;
  // The lines make 10 * 8 + 90 * 9 = 890 bytes, so the buffer fills several times and Close has to
  // write whatever is left.
  for (int i = 0; i < 100; ++i) {
    const std::string line = "line " + std::to_string(i);
    f.WriteLn(line);
    want += line + "\r\n";
  }
  f.Close();
  EXPECT_EQ(Rt().IOResult(), 0);
  EXPECT_EQ(ReadHostFile(Host("w.txt")), want);
}

TEST_F(FileVarTest, AFullDiskIsError101AndLaterOperationsWaitForIOResult) {
  FileVar f;
  f.Assign(T("full.txt"), true);
  f.Rewrite();
  // Armed only after Rewrite, so that creating the file succeeds and the fault hits the write.
  M().dos.InjectFault({"full.txt", pc::DosOp::Write, 1, pc::kIoDiskWrite, 0});
  f.Write(std::string(200, 'a'));  // more than the buffer: a write happens now
  EXPECT_EQ(Rt().PeekIOResult(), pc::kIoDiskWrite);
  f.Close();  // does nothing while the error stands
  EXPECT_TRUE(f.IsOpen());
  EXPECT_EQ(Rt().IOResult(), pc::kIoDiskWrite);
  M().dos.ClearFaults();
  f.Close();
  EXPECT_EQ(Rt().IOResult(), 0);
  EXPECT_FALSE(f.IsOpen());
}

TEST_F(FileVarTest, WrongUseGivesTheRunTimesCodes) {
  WriteHostFile(Host("in.txt"), "x\r\n");
  FileVar f;
  f.Assign(T("in.txt"), true);
  f.ReadLn();
  EXPECT_EQ(Rt().IOResult(), pc::kIoNotOpen);
  f.Reset();
  f.Write("y");
  EXPECT_EQ(Rt().IOResult(), pc::kIoNotOutput);
  f.Close();
  f.Rewrite();
  f.ReadLn();
  EXPECT_EQ(Rt().IOResult(), pc::kIoNotInput);
  f.Close();
  f.Close();
  EXPECT_EQ(Rt().IOResult(), pc::kIoNotOpen);
  FileVar unnamed;
  unnamed.Reset();
  EXPECT_EQ(Rt().IOResult(), pc::kIoNotAssigned);
  FileVar missing;
  missing.Assign(T("none.txt"), true);
  missing.Reset();
  EXPECT_EQ(Rt().IOResult(), pc::kDosFileNotFound);
}

TEST_F(FileVarTest, UntypedRecordsSeekSizeAndTruncate) {
  FileVar f;
  f.Assign(T("r.dat"), false);
  f.Rewrite(4);
  const char data[] = "AAAABBBBCCCCDDDD";
  uint32_t done = 0;
  // Counts are in records of 4 bytes here: 3 records use 12 bytes, so the next call starts at data
  // + 12.
  f.BlockWrite(data, 3, &done);
  EXPECT_EQ(done, 3u);
  f.BlockWrite(data + 12, 1);
  EXPECT_EQ(f.FileSize(), 4);
  EXPECT_EQ(f.FilePos(), 4);
  // Positions count from 0, so record 1 is BBBB.
  f.Seek(1);
  char back[8] = {};
  f.BlockRead(back, 2, &done);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(std::string(back, 8), "BBBBCCCC");
  f.BlockRead(back, 2, &done);  // only one record left
  EXPECT_EQ(done, 1u);
  EXPECT_EQ(Rt().PeekIOResult(), 0);
  f.Seek(3);
  f.BlockRead(back, 2);  // short without a result: error 100
  EXPECT_EQ(Rt().IOResult(), pc::kIoDiskRead);
  // Truncate cuts at the current position: records 0 and 1 stay, 2 * 4 = 8 bytes on the host.
  f.Seek(2);
  f.Truncate();
  EXPECT_EQ(f.FileSize(), 2);
  f.Close();
  EXPECT_EQ(Rt().IOResult(), 0);
  EXPECT_EQ(fs::file_size(Host("r.dat")), 8u);
}

TEST_F(FileVarTest, ResetOfUntypedFilesFollowsTheAccessMode) {
  WriteHostFile(Host("m.dat"), "abcd");
  FileVar f;
  f.Assign(T("m.dat"), false);
  Files().fileMode = kAccessRead;
  f.Reset(1);
  f.BlockWrite("z", 1);
  EXPECT_NE(Rt().IOResult(), 0);
  f.Close();
  // Drops any code Close left, which would hold back the next Reset.
  Rt().IOResult();
  Files().fileMode = kAccessReadWrite;
  f.Reset(1);
  f.BlockWrite("z", 1);
  EXPECT_EQ(Rt().IOResult(), 0);
  f.Close();
  EXPECT_EQ(ReadHostFile(Host("m.dat")), "zbcd");
}

TEST_F(FileVarTest, OwnTextBufferOfAnySize) {
  WriteHostFile(Host("b.txt"), "alpha\r\nbeta\r\n");
  // Smaller than either line: filled three bytes at a time, the text comes as "alp", "ha" CR, LF
  // "be", "ta" CR, LF, which splits both line ends. Declared before f, the array outlives it.
  uint8_t buf[3];
  FileVar f;
  f.Assign(T("b.txt"), true);
  f.SetTextBuf(buf, sizeof buf);
  f.Reset();
  EXPECT_EQ(f.ReadLn(), "alpha");
  EXPECT_EQ(f.ReadLn(), "beta");
  EXPECT_TRUE(f.Eof());
  f.Close();
  EXPECT_EQ(Rt().IOResult(), 0);
}

}  // namespace
