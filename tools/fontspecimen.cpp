// Font specimen: one PNG per font of the graphics library with every CP866 character the
// font draws, at a few sizes and user scales, for whoever works on the fonts.
//
//   fontspecimen OUT_DIR [FONT_DIR]      FONT_DIR holds the font files (default: build dir)
#include <cstdio>
#include <string>

#include "graphics/bgi.h"
#include "platform/machine.h"

namespace {

struct Style {
  const char* label;
  int size, mx, dx, my, dy;
};

// 1:1, the scales the program gives its fonts on 480 and 350 lines, and size 2 and 4.
const Style kStyles[] = {
    {"1:1", 0, 1, 1, 1, 1},        {"49/100 x 81/100", 0, 49, 100, 81, 100},
    {"49/100 x 55/100", 0, 49, 100, 55, 100}, {"size 2", 2, 1, 1, 1, 1},
    {"size 4", 4, 1, 1, 1, 1},
};

bool Covered(int font, int c) {
  if (font == DefaultFont) return c >= 32;
  return TextWidth(std::string(1, static_cast<char>(c))) > 0 || c == 32;
}

void Specimen(int font) {
  ClearDevice();
  SetColor(15);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(4, 2, "Font " + std::to_string(font));
  int y = 14;
  for (const Style& st : kStyles) {
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetColor(10);
    OutTextXY(4, y, st.label);
    y += 10;
    SetUserCharSize(st.mx, st.dx, st.my, st.dy);
    SetTextStyle(font, HorizDir, st.size);
    if (GraphResult() != grOk) {
      SetTextStyle(DefaultFont, HorizDir, 1);
      SetColor(12);
      OutTextXY(4, y, "font file missing");
      y += 12;
      continue;
    }
    SetColor(15);
    const int h = TextHeight("A");
    int x = 4;
    for (int c = 32; c < 256; ++c) {
      if (!Covered(font, c)) continue;
      const std::string s(1, static_cast<char>(c));
      const int w = TextWidth(s);
      if (x + w > GetMaxX() - 4) {
        x = 4;
        y += h + 2;
      }
      if (y + h > GetMaxY()) return;
      OutTextXY(x, y, s);
      x += w + 3;
    }
    y += h + 6;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fontspecimen OUT_DIR [FONT_DIR]\n");
    return 2;
  }
  pc::MachineConfig cfg;
  cfg.headless = true;
  cfg.virtualClock = true;
  cfg.programDir = argc > 2 ? argv[2] : OPORPLAN_FONT_DIR;
  pc::Machine machine(cfg);
  BgiStart();
  int driver = VGA, mode = VGAHi;
  InitGraph(driver, mode, "P:\\");
  if (GraphResult() != grOk) {
    std::fprintf(stderr, "fontspecimen: no graphics\n");
    return 1;
  }
  int failed = 0;
  for (int font = DefaultFont; font <= BoldFont; ++font) {
    Specimen(font);
    const std::string path = std::string(argv[1]) + "/font" + std::to_string(font) + ".png";
    if (!machine.Screenshot(path)) {
      std::fprintf(stderr, "fontspecimen: cannot write %s\n", path.c_str());
      ++failed;
    }
  }
  CloseGraph();
  return failed ? 1 : 0;
}
