/*
 * Calls GnuOptions in-process with an argument list and two temporary files as its output streams,
 * then checks the exit code and the text it wrote. Options puts the program name first and returns
 * both streams as strings through Contents. The codes seen here are 0 for an answer, 1 for a
 * failed directory check, 2 for a usage error and -1 for words left to the program. The directory
 * test works on a real directory under the temp path, named with the process id, and removes it at
 * the end.
 */
#include "trainer/cmdline.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int code;
  std::string out, err;
};

// Writing left the position at the end, hence the rewind; c is an int so that EOF stays distinct
// from a byte 0xFF. Closing f deletes the temporary file, so each stream can be read once.
std::string Contents(std::FILE* f) {
  std::string s;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  std::fclose(f);
  return s;
}

Outcome Options(std::vector<const char*> args) {
  args.insert(args.begin(), "oporplan");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int code = GnuOptions(static_cast<int>(args.size()), args.data(), out, err);
  return {code, Contents(out), Contents(err)};
}

TEST(GnuOptions, HelpAndVersionAnswerOnStandardOutput) {
  const Outcome help = Options({"/VGA", "--help"});
  EXPECT_EQ(help.code, 0);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(help.out.rfind("Usage:\n  oporplan [SWITCH]...\n", 0), 0u) << help.out;
  for (const char* sw : {"/VGA", "/HI", "/NoMouse", "/CC=n", "/XMS-", "/DD", "--version"})
    EXPECT_NE(help.out.find(std::string("\n  ") + sw), std::string::npos) << sw;
  EXPECT_EQ(help.err, "");
  const Outcome version = Options({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("oporplan ", 0), 0u);
  EXPECT_EQ(version.out.back(), '\n');
  EXPECT_EQ(version.err, "");
}

TEST(GnuOptions, AnUnknownOptionIsExitCodeTwoWithAPointerToHelp) {
  const Outcome o = Options({"/VGA", "--hel"});
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "oporplan: unrecognized option '--hel'\nTry 'oporplan --help' for more information.\n");
  EXPECT_EQ(Options({"--help=all"}).code, 2);
}

// The admin's check of a class's directory: what is wrong, one line each, exit code 1; a
// ready directory says so with 0; the directory left out is a usage error.
TEST(GnuOptions, CheckClassDirSaysWhatIsWrongAndTheExitCodeTellsIt) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("oporplan-classdir-" + std::to_string(::getpid()));
  // The umask trims the mode at creation, so chmod sets it afterwards: 03770 is setgid and sticky,
  // open to owner and group.
  std::filesystem::create_directories(dir);
  ::chmod(dir.c_str(), 03770);
  const Outcome missing = Options({"--check-class-dir", dir.c_str()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, dir.string() + "/conn: missing; make it as the directory's owner (see README, A class)\n" +
                             dir.string() + "/journal: missing; make it as the directory's owner (see README, A class)\n" +
                             dir.string() + "/mail: missing; make it as the directory's owner (see README, A class)\n");
  for (const char* f : {"conn", "journal", "mail"}) {
    // 03730 lets the group enter mail and create files there but not list it.
    std::filesystem::create_directory(dir / f);
    ::chmod((dir / f).c_str(), std::string_view(f) == "mail" ? 03730 : 03770);
  }
  const Outcome ready = Options({"--check-class-dir", dir.c_str()});
  EXPECT_EQ(ready.code, 0);
  EXPECT_EQ(ready.out, dir.string() + ": ready for a class\n");
  const Outcome bare = Options({"--check-class-dir"});
  EXPECT_EQ(bare.code, 2);
  EXPECT_NE(bare.err.find("needs the class's directory"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(GnuOptions, DosSwitchesAndOtherWordsGoOnToTheProgram) {
  for (const std::vector<const char*>& args :
       {std::vector<const char*>{}, {"/VGA", "/HI"}, {"--"}, {"-h"}, {"/help"}, {"word"}})
    EXPECT_EQ(Options(args).code, -1) << (args.empty() ? "" : args[0]);
}

}  // namespace
