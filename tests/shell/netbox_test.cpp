// Network messages through the real boxes, input window and line editor, answered from
// played keys, with a station beside the program on one shared directory.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/boxtest.h"
#include "platform/cp866.h"
#include "platform/netshell.h"
#include "shell/netmsg.h"

namespace {

// Box texts are held in CP866 while the literals here are UTF-8, so both expected texts and
// arguments pass through this.
std::string Cp(std::string_view utf8) { return pc::Utf8ToCp866(utf8); }

struct SeenBox {
  std::string title, text;
};

// The windows the line editor was run in, and where in them.
struct EditSeen {
  ViewRect window;
  int16_t x, y;
  uint8_t maxLength;
  int viewMaxX;  // of the client area the editor draws in
};
// Global because the hook that fills it is a plain function with no access to the fixture; SetUp
// clears it for each test.
std::vector<EditSeen> g_edits;

// Notes the geometry and then runs the real editor, so the played keys still do their work.
void RecordingLineEdit(int16_t x, int16_t y, uint8_t maxLength, ShortString& text,
                       bool& escaped, WindowHandle window) {
  if (WindowRecord* w = FindWindow(window))
    g_edits.push_back({{w->x1, w->y1, w->x2, w->y2}, x, y, maxLength, grViewMaxX()});
  GrEdStrSimple(x, y, maxLength, text, escaped, window);
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

class NetBoxTest : public BoxTest {
 protected:
  void SetUp() override {
    const std::string dir = (box_.Root() / "net").string();
    std::filesystem::create_directories(dir);
    BoxOptions o;
    o.configure = [dir](pc::MachineConfig& cfg) {
      cfg.netDir = dir;
      cfg.login = "student";
    };
    StartBoxes(o);  // the network unit starts before the buttons
    ASSERT_TRUE(NetworkFound());
    FillScreen(3);
    before_ = Screen();
    ASSERT_TRUE(station_.Open(dir, "teacher"));
    // Looks at the top window whenever a wait runs the idle procedures.
    IdleProbe() = [this] {
      if (BoxRecord* b = TopBox()) {
        SeenBox s{BoxTitle(*b).str(), BoxText(*b).str()};
        if (boxes_.empty() || boxes_.back().title != s.title || boxes_.back().text != s.text)
          boxes_.push_back(s);
      }
    };
    g_edits.clear();
    GrEdStrUnit().SimpleLineEditHook = RecordingLineEdit;
  }
  void TearDown() override {
    station_.Close();
    M().net.Close();
    BoxTest::TearDown();
  }
  std::string Received(int* from = nullptr) {
    std::string text;
    uint8_t sender = 0;
    station_.Receive(text, sender);
    if (from) *from = sender;
    return text;
  }

  pc::NetShell station_;
  std::vector<uint8_t> before_;
  std::vector<SeenBox> boxes_;
};

TEST_F(NetBoxTest, AMessageIsShownAnsweredAndTheAnswerReachesTheStation) {
  ASSERT_EQ(M().net.Connection(), 1);
  // The number in brackets is the sender's connection, which the answer goes back to. It is not
  // shown in the box, and the answer carries [1] in the same way.
  station_.Send(1, "[2]" + Cp("Привет!"));
  // Down and Enter choose the second item, the text and its Enter finish the answer, and the last
  // Enter closes the confirmation.
  Play("key Down\nkey Enter\ntype Хорошо\nkey Enter\nkey Enter\n");
  PollNetworkMessages();
  EXPECT_TRUE(ScriptDone());

  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].title, Cp("Сетевое сообщение"));
  EXPECT_EQ(boxes_[0].text, Cp("От : ~TEACHER~\rПривет!\r") + kItemMark +
                                Cp("~П~родолжить работу") + kItemMark + Cp("~О~тветить"));
  EXPECT_EQ(boxes_[1].title, Cp("Отлично!"));
  EXPECT_TRUE(StartsWith(boxes_[1].text, Cp("Сообщение послано...\r")));
  ASSERT_EQ(g_edits.size(), 1u);
  EXPECT_EQ(g_edits[0].window, (ViewRect{72, 80, 576, 152}));
  // Sixty characters do not fit beside the prompt: the editor takes the line below it,
  // where all of them are in sight.
  EXPECT_EQ(g_edits[0].x, 10);
  EXPECT_GT(g_edits[0].y, 10 + static_cast<int>(grTextHeight(Cp("Сообщение :"))));
  EXPECT_LE(g_edits[0].x + grTextWidth(std::string(60, 'W')), g_edits[0].viewMaxX);
  EXPECT_EQ(g_edits[0].maxLength, 60);

  int from = 0;
  EXPECT_EQ(Received(&from), "[1]" + Cp("Хорошо"));
  EXPECT_EQ(from, 1);
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_TRUE(Screen() == before_);
}

TEST_F(NetBoxTest, TheInputWindowAsksAgainForNothingOrZeroAndKeepsSixtyCharacters) {
  // Ctrl-Y clears the 0 that is still in the line when the window asks again. Of the 70 characters
  // typed then, the last 10 are not taken.
  Play("key Enter\ntype 0\nkey Enter\nkey Ctrl-Y\ntype " + std::string(70, 'w') +
       "\nkey Enter\n");
  // Starts as true so that the false expected below must come from the call.
  bool escaped = true;
  ShortString text = AskText(Cp("Ответ на сетевое сообщение"), Cp("Сообщение :"), "", escaped);
  EXPECT_TRUE(ScriptDone());
  EXPECT_FALSE(escaped);
  EXPECT_EQ(text.str(), std::string(60, 'w'));
  EXPECT_EQ(g_edits.size(), 3u);  // nothing, then "0", then the text
  EXPECT_EQ(WindowCount(), 0);
}

// The client area of the top window whenever a key is read; the second time, after the
// window manager has painted every window again.
std::vector<std::vector<uint8_t>> g_clients;
std::function<std::vector<uint8_t>()> g_grabClient;
// The first key takes a picture and then repaints; the second takes the picture of that repaint,
// so comparing the two shows whether it drew the same.
KeyCode RepaintProbe(KeyCode k) {
  g_clients.push_back(g_grabClient());
  if (g_clients.size() == 1) RedrawAllWindows();
  return k;
}

TEST_F(NetBoxTest, ThePromptIsPaintedAgainWhereAndHowItWasFirstDrawn) {
  g_clients.clear();
  g_grabClient = [this] {
    const WindowRecord* w = WindowRecordAt(WindowCount());
    const ViewRect& c = w->region.clientRect;
    return Area(c.x1, c.y1, c.x2, c.y2);
  };
  KbdEvents().KeyFilter = RepaintProbe;
  // Left changes nothing in an empty line and only brings about a second key read.
  Play("key Left\nkey Esc\n");
  bool escaped = false;
  AskText(Cp("Ответ на сетевое сообщение"), Cp("Сообщение :"), "", escaped);
  // The filter outlives the test, and the function it calls holds the fixture, so it has to be put
  // back.
  KbdEvents().KeyFilter = DefaultKeyFilter;
  ASSERT_EQ(g_clients.size(), 2u);
  EXPECT_TRUE(g_clients[0] == g_clients[1]);
  // Guards against two equal pictures of an empty window: some pixels must have the text colour.
  EXPECT_NE(std::count(g_clients[0].begin(), g_clients[0].end(), GrLayer().TextColor), 0);
}

TEST_F(NetBoxTest, EscInTheInputWindowGivesUp) {
  Play("type abc\nkey Esc\n");
  bool escaped = false;
  AskText(Cp("Ответ на сетевое сообщение"), Cp("Сообщение :"), "", escaped);
  EXPECT_TRUE(escaped);
  EXPECT_EQ(WindowCount(), 0);
}

TEST_F(NetBoxTest, WithoutRoomForItsWindowTheInputShowsNothingAndGivesUp) {
  std::vector<std::pair<void*, std::size_t>> taken;
  const pc::HeapErrorFunc hook = M().heap.HeapError();
  // Set aside so that the failures wanted here do not reach the hook; a null result ends the inner
  // loop instead.
  M().heap.HeapError() = nullptr;
  // Fills the heap from large blocks down to small ones, halving from 16384 to 8 bytes, until not
  // even the smallest fits. The sizes are kept because FreeMem needs them.
  for (std::size_t size = 16384; size >= 8; size /= 2)
    while (void* p = M().heap.GetMem(size)) taken.emplace_back(p, size);
  M().heap.HeapError() = hook;
  Play("type abc\nkey Enter\n");
  bool escaped = false;
  const ShortString text = AskText(Cp("Ответ на сетевое сообщение"), Cp("Сообщение :"), "", escaped);
  for (auto& [p, size] : taken) M().heap.FreeMem(p, size);
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(escaped);
  EXPECT_TRUE(g_edits.empty());
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_TRUE(Screen() == before_);
}

TEST_F(NetBoxTest, AnUnknownRecipientIsReportedAndAskedForAgain) {
  // Without a number in brackets there is no one to answer, so the reply first has to ask for a
  // recipient.
  station_.Send(1, "no sender");
  Play("key Down\nkey Enter\ntype nobody\nkey Enter\nkey Enter\ntype teacher\nkey Enter\n"
       "type ok\nkey Enter\nkey Enter\n");
  PollNetworkMessages();
  EXPECT_TRUE(ScriptDone());
  // The message, the error and the confirmation; the input windows for name and text do not count
  // as boxes.
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_EQ(boxes_[1].title, Cp("~Ошибка!~"));
  EXPECT_TRUE(StartsWith(boxes_[1].text, Cp("Нет такого пользователя!\r")));
  EXPECT_EQ(boxes_[2].title, Cp("Отлично!"));
  EXPECT_EQ(Received(), "[1]ok");
}

}  // namespace
