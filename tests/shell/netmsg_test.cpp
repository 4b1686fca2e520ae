// Network messages on stations sharing a temporary directory: the program's machine runs
// the unit, the other stations are shells opened beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "services/shortstr.h"
#include "shell/comface.h"
#include "shell/ini.h"
#include "shell/netmsg.h"
#include "shell_fixture.h"

namespace {

namespace fs = std::filesystem;

// One recorded call of a box or question. defaultButton carries the button number a choice box was
// opened with; TestMessage and TestAsk store 0 there because they are given none.
struct Shown {
  std::string title, text;
  int defaultButton = 0;
};

// What the poll showed and asked, and what the test answers.
struct Ui {
  std::vector<Shown> choices, messages, asks;  // asks: title and prompt
  std::deque<uint8_t> choiceAnswers;           // none left: 1, go on working
  // The order of the members matters, since the tests fill answers as {"ok", false}. The text is
  // handed over even when escaped is true, which lets a test check that typed text is dropped on
  // escape.
  struct Answer { std::string text; bool escaped; };
  std::deque<Answer> askAnswers;               // none left: escaped
  // Runs after the box is recorded and counted in depth, but before its answer is taken from the
  // queue. A poll started from here therefore uses up the queued answers before the outer box gets
  // its own.
  std::function<void()> duringChoice;          // what the box's key wait does meanwhile
  std::function<void()> duringAsk;
  // Called on each wait of a held poll, after holdWaits has gone up, so the hook can tell the
  // first wait as holdWaits == 1.
  std::function<void()> holdWait;
  int holdWaits = 0;
  // depth is the number of TestChoice calls now on the stack, and maxDepth the highest it has
  // been. Only choice boxes count.
  int depth = 0, maxDepth = 0;
};
Ui* g_ui = nullptr;

// Records the box first, so choices lists the boxes in the order they opened, an outer one before
// those nested in it. The answer is taken last: 1 is the first button, go on working, and 2 the
// second, answer.
uint8_t TestChoice(std::string_view title, std::string_view text, uint8_t def) {
  g_ui->choices.push_back({std::string(title), std::string(text), def});
  ++g_ui->depth;
  g_ui->maxDepth = std::max(g_ui->maxDepth, g_ui->depth);
  if (g_ui->duringChoice) g_ui->duringChoice();
  --g_ui->depth;
  if (g_ui->choiceAnswers.empty()) return 1;
  // Copied before the pop, which destroys the queue's front element.
  uint8_t a = g_ui->choiceAnswers.front();
  g_ui->choiceAnswers.pop_front();
  return a;
}
void TestMessage(std::string_view title, std::string_view text) {
  g_ui->messages.push_back({std::string(title), std::string(text), 0});
}
// With no answer queued the question counts as escaped and gives an empty text. Otherwise both
// text and escape flag come from the queue. The status text has to be empty on each call.
ShortString TestAsk(std::string_view title, std::string_view prompt, std::string_view status,
                    bool& escaped) {
  EXPECT_EQ(status, "");
  g_ui->asks.push_back({std::string(title), std::string(prompt), 0});
  // Runs while the question is still open, so a test can change the network between the box and
  // the answer, for example by logging the sender out.
  if (g_ui->duringAsk) g_ui->duringAsk();
  if (g_ui->askAnswers.empty()) {
    escaped = true;
    return {};
  }
  Ui::Answer a = g_ui->askAnswers.front();
  g_ui->askAnswers.pop_front();
  escaped = a.escaped;
  return ShortString(a.text);
}
void TestHoldWait() {
  ++g_ui->holdWaits;
  if (g_ui->holdWait) g_ui->holdWait();
}

const std::string kTitle(ShortString("Сетевое сообщение"_cp).str());
const std::string kAnswerTitle(ShortString("Ответ на сетевое сообщение"_cp).str());

// Builds the whole text expected in a choice box: the sender's line with the name between tildes,
// the message, then the two button labels. \r ends a line and \x0e starts a button, which is why
// neither may come through from a name or a message.
std::string BoxText(std::string_view name, std::string_view text) {
  return std::string("От : ~"_cp) + std::string(name) + "~\r" + std::string(text) + "\r\x0e" +
         std::string("~П~родолжить работу"_cp) + "\x0e" + std::string("~О~тветить"_cp);
}

// The program's session is made by StartProgram, after the stations it should find.
class NetMsgTest : public shelltest::ShellTest {
 protected:
  void SetUp() override { g_ui = &ui_; }
  void TearDown() override {
    ShellTest::TearDown();
    stations_.clear();
    g_ui = nullptr;
  }
  pc::NetShell& Station(std::string_view login) {
    stations_.push_back(std::make_unique<pc::NetShell>());
    fs::create_directories(NetDir());
    EXPECT_TRUE(stations_.back()->Open(NetDir().string(), login));
    return *stations_.back();
  }
  // The program's session, up to the network unit, made last so that the unit works on it.
  void StartProgram(const char* login, bool network = true) {
    shelltest::ShellOptions o;
    if (network) o.netDir = NetDir().string();
    o.login = login;
    o.upTo = "Network";
    StartShell(o);
    NetMsg().choiceBox = TestChoice;
    NetMsg().messageBox = TestMessage;
    NetMsg().askText = TestAsk;
    NetMsg().holdWait = TestHoldWait;
  }
  int Own() { return M().net.Connection(); }
  // The next message in a station's mailbox and who sent it.
  std::string Next(pc::NetShell& s, int* from = nullptr) {
    std::string text;
    uint8_t sender = 0;
    s.Receive(text, sender);
    if (from) *from = sender;
    return text;
  }
  std::string Cp(std::string_view s) { return std::string(s); }

  Ui ui_;
  std::vector<std::unique_ptr<pc::NetShell>> stations_;
};

TEST_F(NetMsgTest, WithoutANetworkEveryCallAnswersNoNetworkAndNothingIsShown) {
  StartProgram("ignored", false);
  EXPECT_EQ(NetMsg().version, 0);
  EXPECT_EQ(NetShellVersion(), 0);
  EXPECT_EQ(GetBroadcastMode(), -1);
  SetBroadcastMode(3);
  EXPECT_EQ(GetConnectionNumber(), 0);
  // The outputs start with junk in them, so the checks show that a failed call clears them and
  // does not merely leave them alone.
  ShortString m("junk");
  EXPECT_EQ(GetBroadcastMessage(m), -1);
  EXPECT_EQ(m, "");
  EXPECT_EQ(SendBroadcastMessage(1, "x"), -1);
  ShortString name("junk");
  uint16_t type = 7;
  EXPECT_EQ(GetConnectionInfo(1, name, type), -1);
  EXPECT_EQ(name, "");
  EXPECT_EQ(type, 0);
  EXPECT_EQ(UserNameOf(1), "");
  EXPECT_EQ(LoginName(), "");
  EXPECT_EQ(FindConnection("OPERATOR"), -1);
  PollNetworkMessages();
  EXPECT_TRUE(ui_.choices.empty());
  // The placeholder is found in lower case too, and with no login name the second argument takes
  // its place, giving INI.INI.
  EXPECT_EQ(ExpandLoginName("SAVE\\%login_name.INI", "INI"), "SAVE\\INI.INI");
}

TEST_F(NetMsgTest, TheShellGivesVersionConnectionLoginAndBroadcastMode) {
  Station("first");
  StartProgram("oper");
  EXPECT_EQ(NetMsg().version, 312);
  EXPECT_EQ(GetConnectionNumber(), 2);
  EXPECT_EQ(LoginName(), "OPER");
  EXPECT_EQ(UserNameOf(1), "FIRST");
  // Three kinds of number without a name: 3 is free, 0 is no station, and 300 does not fit in a
  // byte. Cut to a byte it would be 44.
  EXPECT_EQ(UserNameOf(3), "");
  EXPECT_EQ(UserNameOf(0), "");
  EXPECT_EQ(UserNameOf(300), "");
  ShortString name;
  uint16_t type = 0;
  EXPECT_EQ(GetConnectionInfo(1, name, type), 0);
  EXPECT_EQ(type, 1);
  EXPECT_NE(GetConnectionInfo(9, name, type), 0);
  // type was 1 after the call before, so 0 here shows that the failed call reset it.
  EXPECT_EQ(type, 0);
  EXPECT_EQ(ExpandLoginName("SAVE\\%LOGIN_NAME.INI", "INI"), "SAVE\\OPER.INI");

  EXPECT_EQ(GetBroadcastMode(), 0);
  SetBroadcastMode(3);
  EXPECT_EQ(GetBroadcastMode(), 3);
  // Values outside the accepted range are ignored and not clamped: after 4 and -1 the mode is
  // still the 3 set before.
  SetBroadcastMode(4);
  SetBroadcastMode(-1);
  EXPECT_EQ(GetBroadcastMode(), 3);
}

// Any station can rewrite any record: the own name stays the registered one, so the
// configuration is never written where a rewritten name points.
TEST_F(NetMsgTest, ARewrittenOwnRecordDoesNotMoveTheConfiguration) {
  StartProgram("oper");
  // No station was opened first, so the program itself has connection 1 and its record is 001.
  const fs::path record = NetDir() / "conn" / "001";
  std::ifstream in(record);
  std::string text, line;
  // Only the login line changes; the other lines are copied as they are. Put into the path as it
  // stands, the new name would make P:\SAVE\..\OPORPLAN.INI, a file outside the SAVE folder.
  while (std::getline(in, line))
    text += (line.rfind("login ", 0) == 0 ? "login ..\\OPORPLAN" : line) + "\n";
  in.close();
  std::ofstream(record, std::ios::trunc) << text;
  EXPECT_EQ(LoginName(), "OPER");
  EXPECT_EQ(ExpandLoginName("P:\\SAVE\\%LOGIN_NAME.INI", "INI"), "P:\\SAVE\\OPER.INI");
}

// Whoever supplies the name, it names one file in the folder the setting gives.
TEST_F(NetMsgTest, TheLoginNameInAPathHasNoSeparatorsOrDots) {
  struct Case { const char* login; const char* expanded; };
  // Static, because a lambda without captures can reach it only that way. The lambda reads it on
  // each call, so setting it in the loop below is enough to change the login name.
  static const char* g_login = nullptr;
  StartProgram("ignored", false);
  Ini().loginName = [] { return ShortString(g_login); };
  // Each backslash, slash, colon and dot turns into one underscore, so ..\OPORPLAN gets three of
  // them in front. An empty name falls back to the default, as a missing one does.
  const Case cases[] = {
      {"OPER", "SAVE\\OPER.INI"},
      {"..\\OPORPLAN", "SAVE\\___OPORPLAN.INI"},
      {"X\\..\\..\\OPORPLAN", "SAVE\\X_______OPORPLAN.INI"},
      {"../../etc/x", "SAVE\\______etc_x.INI"},
      {"C:\\TEMP\\A", "SAVE\\C__TEMP_A.INI"},
      {"", "SAVE\\INI.INI"},
  };
  for (const Case& c : cases) {
    g_login = c.login;
    EXPECT_EQ(ExpandLoginName("SAVE\\%LOGIN_NAME.INI", "INI"), c.expanded) << c.login;
  }
}

TEST_F(NetMsgTest, FindConnectionComparesTrimmedUpperCaseNames) {
  Station("alpha");
  Station("Петров");
  StartProgram("me");
  struct Case { std::string name; int conn; };
  // An unknown or blank name gives 0, where a missing network gives -1. In the last row the cut to
  // 49 leaves alpha and 44 spaces, and trimming then leaves ALPHA. Trimming first would keep the
  // spaces, because the x stands behind them, and the name would not be found.
  const Case cases[] = {
      {"ALPHA", 1},
      {"  alpha  ", 1},
      {Cp("петров"_cp), 2},
      {"me", 3},
      {"beta", 0},
      {"", 0},
      {"   ", 0},
      {"alpha" + std::string(60, ' ') + "x", 1},  // cut to 49 before trimming
  };
  for (const Case& c : cases) EXPECT_EQ(FindConnection(c.name), c.conn) << c.name;
}

TEST_F(NetMsgTest, AMessageFromTwelveShowsItsLoginNameAndTheAnswerGoesStraightBack) {
  // Eleven stations fill the numbers before the operator, so the bracketed number in the message
  // has two digits.
  for (int i = 1; i <= 11; ++i) Station("user" + std::to_string(i));
  pc::NetShell& op = Station("operator");
  ASSERT_EQ(op.Connection(), 12);
  StartProgram("student");
  ASSERT_EQ(Own(), 13);
  op.Send(13, Cp("[12]Как дела?"_cp));
  // Button 2 asks for an answer. The sender is known from [12], so the one question is for the
  // message itself.
  ui_.choiceAnswers = {2};
  ui_.askAnswers = {{Cp("Хорошо"_cp), false}};
  PollNetworkMessages();

  ASSERT_EQ(ui_.choices.size(), 1u);
  EXPECT_EQ(ui_.choices[0].title, kTitle);
  EXPECT_EQ(ui_.choices[0].text, BoxText("OPERATOR", "Как дела?"_cp));
  EXPECT_EQ(ui_.choices[0].defaultButton, 1);
  ASSERT_EQ(ui_.asks.size(), 1u);  // no question for the name
  EXPECT_EQ(ui_.asks[0].title, kAnswerTitle);
  EXPECT_EQ(ui_.asks[0].text, Cp("Сообщение :"_cp));
  int from = 0;
  // The answer carries the program's own number in front, in the same form as the message it
  // replies to, so the receiving side can name its sender too.
  EXPECT_EQ(Next(op, &from), "[13]" + Cp("Хорошо"_cp));
  EXPECT_EQ(from, 13);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, Cp("Отлично!"_cp));
  EXPECT_EQ(ui_.messages[0].text, Cp("Сообщение послано...\r"_cp));
}

TEST_F(NetMsgTest, GoingOnWorkingSendsNothing) {
  pc::NetShell& a = Station("a");
  StartProgram("me");
  // No choice answer is queued, so TestChoice returns 1 and the poll ends without a question.
  a.Send(2, "[1]hello");
  PollNetworkMessages();
  EXPECT_EQ(ui_.choices.size(), 1u);
  EXPECT_TRUE(ui_.asks.empty());
  EXPECT_EQ(Next(a), "");
}

TEST_F(NetMsgTest, TheNameBeforeTheColonIsTheSender) {
  pc::NetShell& petrov = Station("petrov");
  StartProgram("me");
  petrov.Send(2, "petrov : see you");
  ui_.choiceAnswers = {2};
  ui_.askAnswers = {{"ok", false}};
  PollNetworkMessages();
  ASSERT_EQ(ui_.choices.size(), 1u);
  // The name before the colon is trimmed and matched without regard to case, then shown as
  // registered. Unlike a number in brackets it is not cut from the text, which stays whole.
  EXPECT_EQ(ui_.choices[0].text, BoxText("PETROV", "petrov : see you"));
  EXPECT_EQ(ui_.asks.size(), 1u);
  EXPECT_EQ(Next(petrov), "[2]ok");
}

TEST_F(NetMsgTest, ANameNobodyCarriesIsShownAndTheRecipientIsAskedFor) {
  pc::NetShell& a = Station("anna");
  StartProgram("me");
  a.Send(2, "[x]Sidorov: hi");
  ui_.choiceAnswers = {2};
  // The first name is unknown, so an error box comes and the question is put again. The second
  // matches ANNA after trimming and upper-casing. The third is the message and is sent just as
  // typed.
  ui_.askAnswers = {{"nobody", false}, {"  Anna ", false}, {"hello anna", false}};
  PollNetworkMessages();
  ASSERT_EQ(ui_.choices.size(), 1u);
  // The text before the first colon, brackets and all; the prefix is no number, so it stays.
  EXPECT_EQ(ui_.choices[0].text, BoxText("[x]Sidorov", "Sidorov: hi"));
  ASSERT_EQ(ui_.asks.size(), 3u);
  EXPECT_EQ(ui_.asks[0].text, Cp("Имя пользователя (кому?) :"_cp));
  EXPECT_EQ(ui_.asks[1].text, Cp("Имя пользователя (кому?) :"_cp));
  EXPECT_EQ(ui_.asks[2].text, Cp("Сообщение :"_cp));
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[0].title, Cp("~Ошибка!~"_cp));
  EXPECT_EQ(ui_.messages[0].text, Cp("Нет такого пользователя!\r"_cp));
  EXPECT_EQ(ui_.messages[1].title, Cp("Отлично!"_cp));
  EXPECT_EQ(Next(a), "[2]hello anna");
}

TEST_F(NetMsgTest, EscapingTheRecipientQuestionEndsThePoll) {
  pc::NetShell& a = Station("anna");
  StartProgram("me");
  a.Send(2, "no sender here");
  a.Send(2, "second");
  // Only the first box gets a 2. The box of the second poll finds the queue empty and goes on
  // working, so it asks nothing.
  ui_.choiceAnswers = {2};
  ui_.askAnswers = {{"", true}};
  PollNetworkMessages();
  ASSERT_EQ(ui_.choices.size(), 1u);
  EXPECT_EQ(ui_.choices[0].text, BoxText("", "no sender here"));
  EXPECT_EQ(ui_.asks.size(), 1u);
  EXPECT_TRUE(ui_.messages.empty());
  PollNetworkMessages();  // the next one waited for the next poll
  EXPECT_EQ(ui_.choices.size(), 2u);
}

TEST_F(NetMsgTest, EscapingTheMessageSendsNothing) {
  pc::NetShell& a = Station("anna");
  StartProgram("me");
  a.Send(2, "[1]hi");
  ui_.choiceAnswers = {2};
  // Text and escape come together here, and the escape must win.
  ui_.askAnswers = {{"typed", true}};
  PollNetworkMessages();
  EXPECT_EQ(Next(a), "");
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(NetMsgTest, AnAnswerToOneselfShowsNoSuccessBox) {
  StartProgram("me");
  // The program is alone on the network with connection 1, so this message lands in its own
  // mailbox.
  ASSERT_EQ(SendBroadcastMessage(1, "[1]note to self"), 0);
  ui_.choiceAnswers = {2};
  ui_.askAnswers = {{"answer", false}};
  PollNetworkMessages();
  ASSERT_EQ(ui_.choices.size(), 1u);
  EXPECT_EQ(ui_.choices[0].text, BoxText("ME", "note to self"));
  EXPECT_TRUE(ui_.messages.empty());
  // The answer went to the own mailbox: the next poll shows it.
  PollNetworkMessages();
  ASSERT_EQ(ui_.choices.size(), 2u);
  EXPECT_EQ(ui_.choices[1].text, BoxText("ME", "answer"));
}

TEST_F(NetMsgTest, AFailedSendIsReportedAndThePollGoesOn) {
  pc::NetShell& a = Station("anna");
  StartProgram("me");
  a.Send(2, "[1]bye");
  a.Send(2, "[1]after");
  ui_.choiceAnswers = {2};
  ui_.askAnswers = {{"wait", false}};
  // The recipient is settled as 1 before the question opens, and that connection is gone when the
  // answer is sent, so the send fails.
  ui_.duringAsk = [&] { a.Close(); };  // the sender logs out while the answer is typed
  PollNetworkMessages();
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, Cp("~Ошибка!~"_cp));
  EXPECT_EQ(ui_.messages[0].text, Cp("Сообщение ~не~ послано...\r"_cp));
  PollNetworkMessages();
  ASSERT_EQ(ui_.choices.size(), 2u);
  EXPECT_EQ(ui_.choices[1].text, BoxText("", "after"));  // 1 is free now
}

TEST_F(NetMsgTest, AnswersKeepSixtyCharactersAndAreSentWithTheirPrefix) {
  pc::NetShell& a = Station("anna");
  StartProgram("me");
  a.Send(2, "[1]q");
  ui_.choiceAnswers = {2};
  ui_.askAnswers = {{std::string(100, 'z'), false}};
  PollNetworkMessages();
  // The limit of sixty applies to the typed text alone. The prefix comes on top, which makes 63
  // characters here.
  EXPECT_EQ(Next(a), "[2]" + std::string(60, 'z'));
}

TEST_F(NetMsgTest, SendingCutsNothingItselfButTheShellLimitsTheMessage) {
  pc::NetShell& a = Station("anna");
  StartProgram("me");
  EXPECT_EQ(SendBroadcastMessage(1, std::string(80, 'y')), 0);
  EXPECT_EQ(Next(a), std::string(80, 'y'));
  // 0 and 256 are no station numbers and 9 is free. 256 needs a check before it is narrowed, since
  // as a byte it would turn into 0.
  EXPECT_EQ(SendBroadcastMessage(0, "x"), pc::kNetBadConnection);
  EXPECT_EQ(SendBroadcastMessage(256, "x"), pc::kNetBadConnection);
  EXPECT_EQ(SendBroadcastMessage(9, "x"), pc::kNetBadConnection);
}

TEST_F(NetMsgTest, HoldKeepsThePollUntilReleaseAndNeitherIsShown) {
  pc::NetShell& a = Station("anna");
  StartProgram("me");
  NetMsg().teacherLogin = "anna";
  a.Send(2, ".36!");
  ui_.holdWait = [&] {
    if (ui_.holdWaits == 1) a.Send(2, "[1]while held");
    if (ui_.holdWaits == 3) a.Send(2, " .37! ");
  };
  PollNetworkMessages();
  EXPECT_FALSE(NetMsg().hold);
  EXPECT_EQ(ui_.holdWaits, 3);  // empty mailbox after the hold, after the message, and once more
  ASSERT_EQ(ui_.choices.size(), 1u);
  EXPECT_EQ(ui_.choices[0].text, BoxText("ANNA", "while held"));
}

// Codes inside a text are text: a classmate's answer cannot freeze the program.
TEST_F(NetMsgTest, OnlyAMessageThatIsExactlyACodeHoldsOrReleases) {
  pc::NetShell& a = Station("anna");
  StartProgram("me");
  // A code inside a sentence, a code behind a sender's prefix, a code with one character too many,
  // and a release behind a prefix and a space: each must be shown as plain text.
  for (const char* text : {"please wait .36! now", "[1].36!", ".36!!", "[1] .37!"}) {
    // Emptied for each text, so that the count of 1 below belongs to this text alone.
    ui_.choices.clear();
    a.Send(2, text);
    PollNetworkMessages();
    EXPECT_FALSE(NetMsg().hold) << text;
    EXPECT_EQ(ui_.choices.size(), 1u) << text;
    EXPECT_EQ(ui_.holdWaits, 0) << text;
  }
  // Spaces around a code are ignored, but two codes in one message are not a code.
  EXPECT_TRUE(IsNetCode(" .36! ", kNetHoldMark));
  EXPECT_FALSE(IsNetCode(".36! .37!", kNetHoldMark));
}

// Hold and release codes are obeyed from the teacher's connection alone; a station with no
// teacher's login obeys none. Where users can be told apart (root in CI gives the files other
// owners), the message must be made by whoever registered the connection, and that must be
// the system's user of the teacher's login when there is one.
TEST_F(NetMsgTest, OnlyTheTeachersConnectionHoldsAndReleases) {
  struct Case {
    const char* name;
    const char* teacher;   // the teacher's login this station knows
    const char* sender;    // the login the sending station registered
    int recordOwner;       // -1: as made; else the uid its connection record gets
    int messageOwner;      // -1: as made; else the uid the message file gets
    bool obeyed;
  };
  const bool root = ::geteuid() == 0;
  constexpr int kOther = 4242, kAnother = 4343;
  std::vector<Case> cases = {
      {"no teacher's login", "", "teacher", -1, -1, false},
      {"a classmate", "teacher", "boris", -1, -1, false},
      {"the teacher", "Teacher", "TEACHER", -1, -1, true},
  };
  if (root) {
    cases.push_back({"another user's file in the teacher's name", "zzteacher", "zzteacher", kOther, kAnother, false});
    cases.push_back({"the teacher of another user, all files theirs", "zzteacher", "zzteacher", kOther, kOther, true});
    // "root" is a login of the system: a station of another user under that name is not it.
    cases.push_back({"a system login registered by another user", "root", "root", kOther, kOther, false});
  } else {
    std::printf("not root: the cases with files of other users are skipped\n");
  }
  for (const Case& c : cases) {
    for (const char* code : {".36!", ".37!"}) {
      TearDown();
      ui_ = Ui{};
      SetUp();
      pc::NetShell& a = Station(c.sender);
      StartProgram("me");
      NetMsg().teacherLogin = c.teacher;
      NetMsg().statusLine = [](std::string_view) {};
      // A release is tried on a held station.
      const bool release = std::string_view(code) == ".37!";
      NetMsg().hold = release;
      NetMsg().holdSinceMs = M().clock.MonotonicMs();
      ASSERT_EQ(a.Send(2, code), pc::kNetOk);
      if (c.recordOwner >= 0) {
        ASSERT_EQ(::chown((NetDir() / "conn" / "001").c_str(), c.recordOwner, 0), 0);
      }
      if (c.messageOwner >= 0) {
        for (const auto& e : fs::directory_iterator(NetDir() / "mail" / "002"))
          ASSERT_EQ(::chown(e.path().c_str(), c.messageOwner, 0), 0);
      }
      // A held station waits: the same station releases it, and should that be ignored
      // too, the time runs out.
      ui_.holdWait = [&] {
        a.Send(2, ".37!");
        M().clock.Advance(kNetHoldTimeoutMs);
      };
      PollNetworkMessages();
      EXPECT_EQ(ui_.holdWaits > 0, release ? !c.obeyed : c.obeyed) << c.name << " " << code;
      EXPECT_FALSE(NetMsg().hold) << c.name << " " << code;
      EXPECT_TRUE(ui_.choices.empty()) << c.name << " " << code;  // never shown as a message
      NetMsg().hold = false;
    }
  }
}

// Global because RecordStatus is a free function and cannot see a test's locals. It outlives the
// test, so a test that uses it clears it first.
std::vector<std::string> g_status;
void RecordStatus(std::string_view text) { g_status.emplace_back(text); }

TEST_F(NetMsgTest, AHoldWithoutReleaseEndsAfterTenMinutesOnTheStatusLine) {
  pc::NetShell& a = Station("anna");
  StartProgram("me");
  g_status.clear();
  NetMsg().statusLine = RecordStatus;
  NetMsg().teacherLogin = "Anna";
  a.Send(2, ".36!");
  int64_t heldFor = 0;
  const int64_t start = M().clock.MonotonicMs();
  // A second hold a minute in starts the ten minutes again.
  ui_.holdWait = [&] {
    M().clock.Advance(1000);
    heldFor = M().clock.MonotonicMs() - start;
    if (heldFor == 60 * 1000) a.Send(2, ".36!");
  };
  PollNetworkMessages();
  EXPECT_FALSE(NetMsg().hold);
  EXPECT_EQ(heldFor, 11 * 60 * 1000);
  EXPECT_EQ(g_status, (std::vector<std::string>{std::string(Kit(kNetHoldTimeoutText))}));
  EXPECT_TRUE(ui_.choices.empty());
}

// The answer of a student never carries a code, so older programs are safe from it too.
TEST_F(NetMsgTest, AnAnswerWithACodeIsAskedForAgain) {
  pc::NetShell& a = Station("anna");
  StartProgram("me");
  a.Send(2, "[1]q");
  ui_.choiceAnswers = {2};
  ui_.askAnswers = {{"wait .36!", false}, {"x.37!", false}, {"fine", false}};
  PollNetworkMessages();
  EXPECT_EQ(Next(a), "[2]fine");
  ASSERT_GE(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[0].text, std::string(Kit(kNetCodeInAnswerText)));
  EXPECT_EQ(ui_.messages[1].text, std::string(Kit(kNetCodeInAnswerText)));
}

TEST_F(NetMsgTest, AReleaseWithoutHoldJustVanishes) {
  pc::NetShell& a = Station("anna");
  StartProgram("me");
  a.Send(2, ".37!");
  PollNetworkMessages();
  EXPECT_TRUE(ui_.choices.empty());
  EXPECT_EQ(ui_.holdWaits, 0);
}

TEST_F(NetMsgTest, AForgedConnectionGivesWayToTheRealSender) {
  pc::NetShell& op = Station("operator");
  pc::NetShell& mallory = Station("mallory");
  StartProgram("me");
  // Sent by connection 2 under the number of connection 1. The number the mailbox gives for the
  // sender decides, both for the name in the box and for where the answer goes.
  mallory.Send(3, "[1]from the operator, honestly");
  ui_.choiceAnswers = {2};
  ui_.askAnswers = {{"really?", false}};
  PollNetworkMessages();
  ASSERT_EQ(ui_.choices.size(), 1u);
  EXPECT_EQ(ui_.choices[0].text, BoxText("MALLORY", "from the operator, honestly"));
  EXPECT_EQ(Next(op), "");
  EXPECT_EQ(Next(mallory), "[3]really?");
}

TEST_F(NetMsgTest, AForgedNameOfAnotherStationGivesWayToTheRealSender) {
  Station("operator");
  pc::NetShell& mallory = Station("mallory");
  StartProgram("me");
  mallory.Send(3, "OPERATOR: log out now");
  PollNetworkMessages();
  ASSERT_EQ(ui_.choices.size(), 1u);
  // Only the sender's line is put right. The text keeps the name it began with, since text before
  // a colon is never cut off.
  EXPECT_EQ(ui_.choices[0].text, BoxText("MALLORY", "OPERATOR: log out now"));
}

TEST_F(NetMsgTest, AMessageCannotAddLinesOrButtonsToItsBox) {
  pc::NetShell& a = Station("anna");
  StartProgram("me");
  // Each control character becomes one space: \r and \x0e one each, \x01\x02 two. The tildes stay,
  // so ~X~ is still there but can no longer be a button without the \x0e before it.
  a.Send(2, "[1]a\rb\x0e~X~\x01\x02y");
  PollNetworkMessages();
  ASSERT_EQ(ui_.choices.size(), 1u);
  EXPECT_EQ(ui_.choices[0].text, BoxText("ANNA", "a b ~X~  y"));
}

TEST_F(NetMsgTest, ASendersRecordCannotAddLinesOrButtonsToTheBox) {
  pc::NetShell& a = Station("anna");
  // The record as a station elsewhere could write it.
  const fs::path record = NetDir() / "conn" / "001";
  std::string text;
  {
    // Read and written in binary, so the \r put into the name reaches the record unchanged.
    std::ifstream in(record, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  const std::size_t at = text.find("login ANNA");
  ASSERT_NE(at, std::string::npos);
  // The record holds the name in upper case, and 10 is the length of "login ANNA". Both control
  // characters in the new name come out as underscores, giving AN_N_A.
  text.replace(at, 10, "login AN\x0eN\rA");
  {
    // The block closes the stream, and so writes the record out, before the program starts and
    // reads it.
    std::ofstream out(record, std::ios::binary | std::ios::trunc);
    out << text;
  }
  StartProgram("me");
  a.Send(2, "[1]hi");
  PollNetworkMessages();
  ASSERT_EQ(ui_.choices.size(), 1u);
  // The shell gives another station's name the treatment every registered name gets.
  EXPECT_EQ(ui_.choices[0].text, BoxText("AN_N_A", "hi"));
}

TEST_F(NetMsgTest, BoxesOpenedInsideTheirOwnWaitsNestOnlySoDeep) {
  pc::NetShell& a = Station("anna");
  StartProgram("me");
  for (int i = 1; i <= 5; ++i) a.Send(2, "[1]m" + std::to_string(i));
  // Each box runs the idle procedures while it waits for its key, and so the poll.
  ui_.duringChoice = [] { PollNetworkMessages(); };
  PollNetworkMessages();
  EXPECT_EQ(ui_.maxDepth, kNetMaxOpenBoxes);
  EXPECT_EQ(ui_.choices.size(), 3u);
  PollNetworkMessages();
  ASSERT_EQ(ui_.choices.size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(ui_.choices[i].text, BoxText("ANNA", "m" + std::to_string(i + 1)));
  // The count must come back to 0, or later polls would find boxes open that are long closed and
  // show less.
  EXPECT_EQ(NetMsg().openBoxes, 0);
}

// Messages put into the mailbox by hand, past what a sender may leave there, keep the same
// limits: at most three boxes open at once, and no more than a full mailbox holds.
TEST_F(NetMsgTest, HandWrittenMessagesKeepTheLimitsOfSentOnes) {
  Station("anna");
  StartProgram("me");
  for (int i = 0; i < 150; ++i) {
    char name[64];
    // The number in front is padded to 20 digits, so the names sort in the order they were
    // written. The whole name has 41 characters and fits the buffer.
    std::snprintf(name, sizeof name, "%020d-001-1-0000000001.msg", i + 1);
    // Directory 002 is the program's mailbox, since anna holds connection 1. The temporary stream
    // is closed at the end of the statement, so each message is complete before the next one.
    std::ofstream(NetDir() / "mail" / "002" / name) << "from 1\n[1]m" << i;
  }
  int shown = 0;
  ui_.duringChoice = [&] {
    ++shown;
    PollNetworkMessages();
  };
  // More polls than there are messages, so the number of boxes shown is bounded by the mailbox
  // limit and not by the polls running out.
  for (int i = 0; i < 200; ++i) PollNetworkMessages();
  EXPECT_EQ(ui_.maxDepth, kNetMaxOpenBoxes);
  EXPECT_EQ(shown, pc::kNetMailboxMax);
  EXPECT_EQ(NetMsg().openBoxes, 0);
}

// Who the poll takes for the sender; connection 1 is ANNA, 2 is BORIS, 3 the program.
struct SenderCase {
  const char* message;
  // The connection the mailbox gives for the sender, with 0 for unknown.
  int real;
  // -1 when the text names no sender, 0 when it gives a name nobody carries; otherwise the number
  // used, which may belong to no station.
  int conn;
  const char* name;
  const char* text;
  // True when the text named a different sender and the real one took its place.
  bool corrected;
};

TEST_F(NetMsgTest, SenderRulesOfTheMessageText) {
  Station("anna");
  Station("boris");
  StartProgram("me");
  // 99999 is no usable number, so the name before the colon is tried, brackets included, and found
  // to be nobody's. The prefix still leaves the text. A name of 25 letters before the colon is
  // accepted and one of 26 is not. An unknown name such as ghost is kept and not corrected, while
  // a number other than the real sender's is, if it is above 0.
  const SenderCase cases[] = {
      {"[1]hi", 1, 1, "ANNA", "hi", false},
      {"[ 2]hi", 2, 2, "BORIS", "hi", false},
      {"[2]hi", 0, 2, "BORIS", "hi", false},      // sender unknown: the text is believed
      {"[2]hi", 1, 1, "ANNA", "hi", true},
      {"[7]hi", 1, 1, "ANNA", "hi", true},        // a free connection
      {"[7]hi", 0, 7, "", "hi", false},
      {"[0]hi", 1, 0, "", "hi", false},
      {"[-3]hi", 1, -3, "", "hi", false},
      {"[99999]boris: x", 2, 0, "[99999]boris", "boris: x", false},  // no 16-bit number
      {"[1] x", 1, 1, "ANNA", " x", false},
      {"BORIS[2]: hello", 2, 2, "BORIS", "BORIS[2]: hello", false},
      {"text]1[", 1, -1, "", "text]1[", false},
      {"[1 no close", 1, -1, "", "[1 no close", false},
      {"anna: hi", 1, 1, "ANNA", "anna: hi", false},
      {"anna: hi", 2, 2, "BORIS", "anna: hi", true},
      {"ghost: boo", 2, 0, "ghost", "ghost: boo", false},
      {"abcdefghijklmnopqrstuvwxy: ok", 1, 0, "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrstuvwxy: ok", false},
      {"abcdefghijklmnopqrstuvwxyz: far", 1, -1, "", "abcdefghijklmnopqrstuvwxyz: far", false},
      {"plain", 1, -1, "", "plain", false},
      {"[abcdefghijklm]x", 1, -1, "", "x", false},
  };
  for (const SenderCase& c : cases) {
    NetSender s = ParseNetSender(c.message, c.real);
    EXPECT_EQ(s.conn, c.conn) << c.message << " from " << c.real;
    EXPECT_EQ(s.name, c.name) << c.message << " from " << c.real;
    EXPECT_EQ(s.text, c.text) << c.message << " from " << c.real;
    EXPECT_EQ(s.corrected, c.corrected) << c.message << " from " << c.real;
  }
}

TEST_F(NetMsgTest, TheStopTakesTheLoginNameTheSettingsQuestionAndThePollOutAgain) {
  StartProgram("me");
  EXPECT_EQ(ExpandLoginName("SAVE\\%LOGIN_NAME.INI", "INI"), "SAVE\\ME.INI");
  EXPECT_EQ(ComFace().net.poll, &PollNetworkMessages);
  EXPECT_EQ(Settings().networkFound, &NetworkFound);
  NetMsgStop();
  EXPECT_EQ(Ini().loginName, nullptr);
  EXPECT_EQ(Settings().networkFound, nullptr);
  EXPECT_EQ(ComFace().net.poll, nullptr);
  EXPECT_EQ(ExpandLoginName("SAVE\\%LOGIN_NAME.INI", "INI"), "SAVE\\INI.INI");
}

// The network unit in the shell: broadcast mode, the idle poll, the configuration.
class NetWiringTest : public shelltest::ShellTest {
 protected:
  // The options must be filled in before ShellTest::SetUp, which starts the session from them. No
  // station is open yet, so the program gets connection 1.
  void SetUp() override {
    shell_.netDir = NetDir().string();
    shell_.login = "operator";
    ShellTest::SetUp();  // the network unit starts before the buttons
    g_ui = &ui_;
  }
  void TearDown() override {
    ShellTest::TearDown();
    g_ui = nullptr;
  }
  bool HasNetwareUse() {
    const std::vector<std::string> lines = ConfigLines();
    // Use=Yes must stand directly below its section line. Comparing i + 1 with the size keeps the
    // last access in range and makes an empty configuration simply give false.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i] == "[Netware]" && lines[i + 1] == "Use=Yes") return true;
    return false;
  }
  Ui ui_;
};

TEST_F(NetWiringTest, TheShellSetsBroadcastModeThreeAndPutsTheUsersOneBack) {
  // Set before ComFaceStart, so that 1 is the mode found there and put back at the exit.
  M().net.SetBroadcastMode(1);
  EXPECT_TRUE(NetworkFound());
  ComFaceStart();
  EXPECT_EQ(GetBroadcastMode(), 3);
  RestoreAtExit();
  EXPECT_EQ(GetBroadcastMode(), 1);
}

TEST_F(NetWiringTest, TheKeyWaitsIdleProceduresShowMessages) {
  ComFaceStart();
  NetMsg().choiceBox = TestChoice;
  pc::NetShell station;
  ASSERT_TRUE(station.Open(NetDir().string(), "teacher"));
  // The program opened first and is 1, so the teacher is 2. The message is shown by RunIdleProcs
  // alone, with no direct call of the poll.
  station.Send(1, "[2]hello");
  RunIdleProcs();
  ASSERT_EQ(ui_.choices.size(), 1u);
  EXPECT_EQ(ui_.choices[0].text, BoxText("TEACHER", "hello"));
}

TEST_F(NetWiringTest, TheConfigurationNamesTheNetworkExactlyWhenTheShellWasFound) {
  CommandLine({});
  StartUp();
  SaveSettings();
  EXPECT_TRUE(HasNetwareUse());

  // The old configuration has to go: its [Netware] section would still be there after the second
  // save and hide the difference.
  fs::remove(ConfigHost());
  StartShell(shelltest::ShellOptions{});  // no network shell this time
  EXPECT_FALSE(NetworkFound());
  SaveSettings();
  // Makes sure a configuration was written at all; without one the missing section would prove
  // nothing.
  EXPECT_FALSE(ConfigLines().empty());
  EXPECT_FALSE(HasNetwareUse());
}

}  // namespace
