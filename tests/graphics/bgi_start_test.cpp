// Starting and ending graphics, drivers, results and error texts.
#include <fstream>
#include <set>

#include "bgi_fixture.h"

namespace {

TEST_F(BgiTest, DetectAnswersVgaAndInitGraphTakesIt) {
  // Starting from -1 shows that DetectGraph writes both values itself.
  int d = -1, m = -1;
  DetectGraph(d, m);
  EXPECT_EQ(d, VGA);
  EXPECT_EQ(m, VGAHi);
  CloseGraph();
  EXPECT_FALSE(M().display.InGraphics());
  // With Detect as the driver, InitGraph chooses one and writes its number back, which the check
  // for VGA below relies on.
  d = Detect;
  InitGraph(d, m, "");
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(d, VGA);
  EXPECT_TRUE(M().display.InGraphics());
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 479);
}

TEST_F(BgiTest, ModesOfTheSwitchTableGiveTheirScreens) {
  struct Case {
    int driver, mode, maxX, maxY, maxColor;
  };
  const Case cases[] = {{VGA, VGAMed, 639, 349, 15}, {VGA, VGAHi, 639, 479, 15},
                        {EGA, EGALo, 639, 199, 15},  {EGA, EGAHi, 639, 349, 15},
                        {CGA, CGAC0, 319, 199, 3},   {CGA, CGAHi, 639, 199, 1},
                        {MCGA, MCGAMed, 639, 199, 1}, {MCGA, MCGAHi, 639, 479, 1}};
  // The limits are the highest coordinate and colour, not counts: 639 means 640 columns and 15
  // means 16 colours. Graphics is closed before each mode so that every case starts from the same
  // state.
  for (const Case& c : cases) {
    CloseGraph();
    Init(c.driver, c.mode);
    EXPECT_EQ(GetMaxX(), c.maxX) << c.driver << "/" << c.mode;
    EXPECT_EQ(GetMaxY(), c.maxY) << c.driver << "/" << c.mode;
    EXPECT_EQ(GetMaxColor(), c.maxColor) << c.driver << "/" << c.mode;
  }
}

TEST_F(BgiTest, GraphResultIsClearedByReading) {
  // 7 is no write mode, so the call leaves grError. The first reading returns it and the second
  // finds grOk, which is why a test must keep the code in a variable to use it twice.
  SetWriteMode(7);
  EXPECT_EQ(GraphResult(), grError);
  EXPECT_EQ(GraphResult(), grOk);
}

TEST_F(BgiTest, UnknownModeAndDriverAreRefused) {
  CloseGraph();
  int d = VGA, m = 9;
  InitGraph(d, m, "P:\\");
  EXPECT_EQ(GraphResult(), grInvalidMode);
  // A failed InitGraph also overwrites the driver variable with the error code, so it has to be
  // set again before the next attempt.
  EXPECT_EQ(d, grInvalidMode);
  EXPECT_FALSE(M().display.InGraphics());
  d = 42, m = 0;
  InitGraph(d, m, "P:\\");
  EXPECT_EQ(GraphResult(), grInvalidDriver);
}

TEST_F(BgiTest, DriverNotCarriedIsLoadedFromItsFile) {
  CloseGraph();
  int d = IBM8514, m = IBM8514Hi;
  InitGraph(d, m, "P:");
  EXPECT_EQ(GraphResult(), grFileNotFound);
  EXPECT_EQ(d, grFileNotFound);

  // A file that exists but holds no driver gives a different error from a file that is absent. The
  // temporary stream closes at the end of the statement, so the content is on disk before
  // InitGraph looks for it.
  std::ofstream(box_.Prog() / "IBM8514.VRL") << "not a driver";
  d = IBM8514, m = IBM8514Hi;
  InitGraph(d, m, "P:");
  EXPECT_EQ(GraphResult(), grInvalidDriver);

  // Overwriting must be allowed, because the bad file written above is still in place.
  std::filesystem::copy_file(std::filesystem::path(OPORPLAN_FONT_DIR) / "IBM8514.VRL",
                             box_.Prog() / "IBM8514.VRL",
                             std::filesystem::copy_options::overwrite_existing);
  d = IBM8514, m = IBM8514Hi;
  InitGraph(d, m, "P:");
  ASSERT_EQ(GraphResult(), grOk);
  EXPECT_EQ(GetMaxX(), 1023);
  EXPECT_EQ(GetMaxY(), 767);
  EXPECT_EQ(GetMaxColor(), 255);
}

TEST_F(BgiTest, InitGraphStartsFromTheDefaults) {
  // Every group of settings checked below is first moved away from its default, so a value that
  // survived the restart would be noticed.
  SetColor(3);
  SetViewPort(5, 5, 50, 50, ClipOff);
  SetLineStyle(DottedLn, 0, ThickWidth);
  SetTextStyle(TriplexFont, VertDir, 3);
  SetFillStyle(HatchFill, 2);
  CloseGraph();
  Init(VGA, VGAMed);
  EXPECT_EQ(GetColor(), 15);
  ViewPortType v;
  GetViewSettings(v);
  EXPECT_EQ(v.x2, 639);
  EXPECT_EQ(v.y2, 349);
  EXPECT_TRUE(v.clip);
  LineSettingsType l;
  GetLineSettings(l);
  EXPECT_EQ(l.lineStyle, SolidLn);
  EXPECT_EQ(l.thickness, NormWidth);
  TextSettingsType t;
  GetTextSettings(t);
  EXPECT_EQ(t.font, DefaultFont);
  EXPECT_EQ(t.direction, HorizDir);
  EXPECT_EQ(t.charSize, 1);
  EXPECT_EQ(t.horiz, LeftText);
  EXPECT_EQ(t.vert, TopText);
  FillSettingsType f;
  GetFillSettings(f);
  EXPECT_EQ(f.pattern, SolidFill);
  EXPECT_EQ(f.color, 15);
}

TEST_F(BgiTest, DrawingWithoutGraphicsDoesNothing) {
  CloseGraph();
  // Closing open graphics succeeds. Bar and the second CloseGraph then find none open and each
  // report grNoInitGraph.
  EXPECT_EQ(GraphResult(), grOk);
  Bar(0, 0, 10, 10);
  EXPECT_EQ(GraphResult(), grNoInitGraph);
  CloseGraph();
  EXPECT_EQ(GraphResult(), grNoInitGraph);
}

TEST_F(BgiTest, EveryErrorHasItsOwnText) {
  std::set<std::string> texts;
  // The codes are negative and run up to grOk. The set drops duplicates, so 15 entries mean that
  // no two codes share a text.
  for (int code = grInvalidFontNum; code <= grOk; ++code) {
    const ShortString s = GraphErrorMsg(code);
    EXPECT_FALSE(s.empty()) << code;
    texts.insert(s.str());
  }
  EXPECT_EQ(texts.size(), 15u);
  // A code outside the range still gets some text rather than an empty one.
  EXPECT_FALSE(GraphErrorMsg(-99).empty());
}

TEST_F(BgiTest, FileErrorTextNamesTheFile) {
  CloseGraph();
  int d = IBM8514, m = IBM8514Lo;
  InitGraph(d, m, "P:\\");
  const int code = GraphResult();
  ASSERT_EQ(code, grFileNotFound);
  const std::string text = GraphErrorMsg(code).str();
  EXPECT_NE(text.find("IBM8514.VRL"), std::string::npos) << text;
  // The file name belongs to the file errors; other texts must not carry one, even after a file
  // error has just occurred.
  EXPECT_EQ(GraphErrorMsg(grNoInitGraph).str().find(".VRL"), std::string::npos);
}

TEST_F(BgiTest, BuiltInDriversRegister) {
  EXPECT_EQ(RegisterBGIdriver(kEgaVgaDriver), EGA);
  EXPECT_EQ(RegisterBGIdriver(kCgaDriver), CGA);
  // 32 zero bytes are no driver image: the answer is negative and the graphics result is set as
  // well.
  const uint8_t junk[32] = {};
  EXPECT_LT(RegisterBGIdriver(junk), 0);
  EXPECT_EQ(GraphResult(), grInvalidDriver);
}

}  // namespace
