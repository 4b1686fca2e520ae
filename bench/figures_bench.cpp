// The figures of the README, as ratios: every operation is timed beside the floor it is
// held to (memset or memcpy of the same bytes, a frame copy), the two taking turns in one
// process, and the table gives both medians, their ratio and the target. pixman's fills and
// blits on a buffer of the same size stand beside ours as what a generic 2D library does.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/setbox.h"
#include "graphics/bgi.h"
#include "graphics/regions.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "platform/picture.h"
#include "rigs.h"
#include "trainer/tableview.h"

namespace {

using Clock = std::chrono::steady_clock;

// Microseconds per call of f over n calls.
double Time(const std::function<void()>& f, int n) {
  // The steady clock is never set back, so a change of the system time cannot spoil a measurement.
  const auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) f();
  // Inside the timed span, so the writes of the last calls count as done before the clock is read.
  benchmark::ClobberMemory();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / n;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. With 31
// values it returns index 15, the true middle; with an even number it would return the upper of
// the two middle ones.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figure {
  std::string what, floor;
  double op = 0, base = 0, ratio = 0;
  double maxRatio = 0, maxMicros = 0;  // 0: no such target
  std::string unit = "µs";             // or "rows"
  // Both limits must hold, and a limit of 0 is passed over, so a figure without targets counts as
  // met.
  bool Met() const {
    return (maxRatio == 0 || ratio <= maxRatio) && (maxMicros == 0 || op <= maxMicros);
  }
};

std::vector<Figure> g_figures;

// Times op and floor in turns, batches of one to two milliseconds each, and keeps the
// medians and the median of the ratios of each turn.
void Measure(const std::string& what, const std::string& floorName, const std::function<void()>& op,
             const std::function<void()>& floor, double maxRatio, double maxMicros) {
  // One untimed call each, so first-use costs stay out of the batch sizing and the medians.
  op(), floor();  // warm
  auto batch = [](const std::function<void()>& f) {
    // Doubles the calls until one run takes at least 1000 µs or n reaches 2^20. For a call of 3
    // µs, 256 calls take 768 µs and are too few; 512 take 1536 µs, so n is 512.
    int n = 1;
    while (n < (1 << 20) && Time(f, n) * n < 1000) n *= 2;
    return n;
  };
  const int nOp = batch(op), nFloor = batch(floor);
  std::vector<double> ops, floors, ratios;
  for (int round = 0; round < 31; ++round) {
    double a, b;
    // Odd rounds time the floor first and even rounds the operation, so neither side always gains
    // or loses by its place.
    if (round & 1) {
      b = Time(floor, nFloor);
      a = Time(op, nOp);
    } else {
      a = Time(op, nOp);
      b = Time(floor, nFloor);
    }
    // The ratio is taken within a turn, so a slowdown that hits both sides cancels out: 20/10 and
    // 40/20 both give 2. The median of these ratios need not equal the ratio of the two medians.
    ops.push_back(a), floors.push_back(b), ratios.push_back(a / b);
  }
  // The values follow the field order of Figure; unit is left out and keeps its default.
  Figure f{what, floorName, Median(ops), Median(floors), Median(ratios), maxRatio, maxMicros};
  g_figures.push_back(f);
}

// Picks the unit by size: 3.456 gives "3.46 µs", 42.7 gives "43 µs" and 2500 gives "2.50 ms".
std::string Micros(double us) {
  char buf[32];
  if (us < 10)
    std::snprintf(buf, sizeof buf, "%.2f µs", us);
  else if (us < 1000)
    std::snprintf(buf, sizeof buf, "%.0f µs", us);
  else
    std::snprintf(buf, sizeof buf, "%.2f ms", us / 1000);
  return buf;
}

std::string Amount(const Figure& f, double v) {
  if (f.unit != "rows") return Micros(v);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f rows", v);
  return buf;
}

// Joins the limits that are set: a ratio of 3 with 40 µs gives "≤ 3x, ≤ 40 µs". With neither set
// it returns a dash.
std::string Target(const Figure& f) {
  std::string t;
  char buf[48];
  if (f.maxRatio > 0) {
    std::snprintf(buf, sizeof buf, "≤ %gx", f.maxRatio);
    t = buf;
  }
  if (f.maxMicros > 0) {
    std::snprintf(buf, sizeof buf, "%s≤ %s", t.empty() ? "" : ", ", Micros(f.maxMicros).c_str());
    t += buf;
  }
  return t.empty() ? "—" : t;
}

// ---- what is measured ----

constexpr int kW = 640, kH = 480;

// The floors write rows with the C library's memset and memcpy, the row's length hidden
// from the compiler: a length it knows, of a few hundred bytes, becomes a string
// instruction, on this host several times slower than the library for such a row, and the
// floor would then be beaten by the operation it holds.

// Writes each byte of rows y1..y2, columns x1..x2 of a frame, row by row.
void FillRows(uint8_t* px, int x1, int y1, int x2, int y2, uint8_t c) {
  std::size_t n = static_cast<std::size_t>(x2 - x1 + 1);
  benchmark::DoNotOptimize(n);
  for (int y = y1; y <= y2; ++y) std::memset(px + y * kW + x1, c, n);
}

// Copies rows of n bytes, rows apart by the strides given.
void CopyRows(uint8_t* to, int toStride, const uint8_t* from, int fromStride, std::size_t n,
              int rows) {
  benchmark::DoNotOptimize(n);
  for (int y = 0; y < rows; ++y) std::memcpy(to + y * toStride, from + y * fromStride, n);
}

// Writes the byte of column x in rows y1..y2. The frame's address comes as a value: read
// through a closure, it would be read again after every byte stored (a byte may alias it).
void FillColumn(uint8_t* px, int x, int y1, int y2, uint8_t c) {
  for (int y = y1; y <= y2; ++y) px[y * kW + x] = c;
}

void DrawingFigures() {
  benchrig::ScreenRig rig(2048, 16384);
  pc::Display& d = rig.M().display;
  uint8_t* px = d.Active();
  std::vector<uint8_t> frame(kW * kH), buffer(kW * kH);
  std::vector<uint32_t> pixBuf(kW * kH / 4);  // pixman's 8-bit buffer of the same size
  pixman_image_t* pix = pixman_image_create_bits(PIXMAN_a8, kW, kH, pixBuf.data(), kW);
  const int stride32 = kW / 4;

  // Writing the outline's pixels: its two rows with memset, a byte each in its columns.
  auto outlineFloor = [&] {
    FillRows(px, 100, 100, 499, 100, 14);
    FillRows(px, 100, 249, 499, 249, 14);
    FillColumn(px, 100, 101, 248, 14);
    FillColumn(px, 499, 101, 248, 14);
    benchmark::DoNotOptimize(px);
    benchmark::ClobberMemory();
  };
  SetColor(14);
  Measure(
      "Rectangle 400x150 outline", "memset of its pixels", [] { Rectangle(100, 100, 499, 249); },
      outlineFloor, 3, 0);
  Measure(
      "pixman: the same outline as four fills", "memset of its pixels",
      [&] {
        pixman_fill(pixBuf.data(), stride32, 8, 100, 100, 400, 1, 14);
        pixman_fill(pixBuf.data(), stride32, 8, 100, 249, 400, 1, 14);
        pixman_fill(pixBuf.data(), stride32, 8, 100, 101, 1, 148, 14);
        pixman_fill(pixBuf.data(), stride32, 8, 499, 101, 1, 148, 14);
      },
      outlineFloor, 0, 0);
  SetWriteMode(XORPut);
  Measure(
      "Rectangle 400x150 outline, XOR", "memset of its pixels",
      [] { Rectangle(100, 100, 499, 249); }, outlineFloor, 0, 0);
  SetWriteMode(CopyPut);
  Measure(
      "Line 600 across", "memset of its pixels", [] { Line(20, 300, 619, 300); },
      [&] {
        FillRows(px, 20, 300, 619, 300, 14);
        benchmark::DoNotOptimize(px);
      },
      0, 0);
  Measure(
      "Line 400 down", "a byte a row", [] { Line(300, 40, 300, 439); },
      [&] {
        FillColumn(px, 300, 40, 439, 14);
        benchmark::DoNotOptimize(px);
      },
      0, 0);
  SetFillStyle(SolidFill, 3);
  Measure(
      "Bar 100x50", "memset of its rows", [] { Bar(100, 100, 199, 149); },
      [&] {
        FillRows(px, 100, 100, 199, 149, 3);
        benchmark::DoNotOptimize(px);
      },
      0, 0);
  Measure(
      "pixman: fill 100x50", "memset of its rows",
      [&] { pixman_fill(pixBuf.data(), stride32, 8, 100, 100, 100, 50, 3); },
      [&] {
        FillRows(px, 100, 100, 199, 149, 3);
        benchmark::DoNotOptimize(px);
      },
      0, 0);
  SetFillStyle(HatchFill, 5);
  Measure(
      "Bar 100x50, hatch pattern", "memcpy of its rows", [] { Bar(100, 100, 199, 149); },
      [&] {
        CopyRows(px + 100 * kW + 100, kW, frame.data() + 100 * kW, kW, 100, 50);
        benchmark::DoNotOptimize(px);
      },
      0, 0);

  // Images: a 16-colour image keeps 4 bits a pixel, so its floor copies those bytes, a row's
  // 160 of them, out and back in (an image of 8-bit rows is what pixman copies).
  std::vector<uint8_t> image(ImageSize(0, 0, 319, 174));
  auto imageOutAndIn = [&] {
    CopyRows(buffer.data(), 160, px, kW, 160, 175);
    CopyRows(px + 200 * kW + 320, kW, buffer.data(), 160, 160, 175);
    benchmark::DoNotOptimize(px);
  };
  auto imageIn = [&] {
    CopyRows(px + 200 * kW + 320, kW, buffer.data(), 160, 160, 175);
    benchmark::DoNotOptimize(px);
  };
  auto rowsOutAndIn = [&] {
    CopyRows(buffer.data(), 320, px, kW, 320, 175);
    CopyRows(px + 200 * kW + 320, kW, buffer.data(), 320, 320, 175);
    benchmark::DoNotOptimize(px);
  };
  Measure(
      "GetImage+PutImage 320x175", "memcpy of its 4-bit image out and in",
      [&] {
        GetImage(0, 0, 319, 174, image.data());
        PutImage(320, 200, image.data(), CopyPut);
      },
      imageOutAndIn, 3, 0);
  Measure(
      "PutImage 320x175, XOR", "memcpy of its 4-bit image in",
      [&] { PutImage(320, 200, image.data(), XORPut); }, imageIn, 0, 0);
  std::vector<uint32_t> pixOther(kW * kH / 4);
  pixman_image_t* other = pixman_image_create_bits(PIXMAN_a8, kW, kH, pixOther.data(), kW);
  Measure(
      "pixman: blit 320x175 out and in", "memcpy of its rows out and in",
      [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, pix, nullptr, other, 0, 0, 0, 0, 0, 0, 320, 175);
        pixman_image_composite32(PIXMAN_OP_SRC, other, nullptr, pix, 0, 0, 0, 0, 320, 200, 320,
                                 175);
      },
      rowsOutAndIn, 0, 0);

  // The screen saved is a 4-bit image of it: the floor copies that many bytes out and back.
  const std::size_t saved = frame.size() / 2;
  auto savedOutAndIn = [&] {
    std::memcpy(frame.data(), px, saved);
    benchmark::DoNotOptimize(frame.data());
    std::memcpy(px, frame.data(), saved);
    benchmark::DoNotOptimize(px);
    benchmark::ClobberMemory();
  };
  Measure(
      "SaveScreen+RestoreScreen in memory", "memcpy of its 4-bit image out and in",
      [] {
        VmmHandle h = 0;
        GraphicsState* s = nullptr;
        SaveScreen(h, s);
        RestoreScreen(h, s);
      },
      savedOutAndIn, 10, 0);

  // Texts: the floor fills the text's box.
  SetColor(15);
  const std::string text = std::string("ПУНКТЫ НАЗНАЧЕНИЯ 12"_cp);
  auto box = [&] {
    const int w = TextWidth(text), h = TextHeight(text);
    return [=] {
      FillRows(px, 10, 100, 10 + w - 1, 100 + h - 1, 15);
      benchmark::DoNotOptimize(px);
    };
  };
  Measure(
      "OutTextXY 20 characters, bitmap font", "memset of its box",
      [&] { OutTextXY(10, 100, text); }, box(), 5, 0);
  SetTextStyle(TriplexFont, HorizDir, UserCharSize);
  SetUserCharSize(49, 100, 81, 100);
  Measure(
      "OutTextXY 20 characters, scaled stroked font", "memset of its box",
      [&] { OutTextXY(10, 100, text); }, box(), 8, 0);
  SetTextStyle(DefaultFont, HorizDir, 1);

  // Presenting: a whole frame converted for the window, against reading its 8-bit frame and
  // writing the 32-bit picture the window gets.
  pc::ShownFrame shown;
  std::vector<uint32_t> rgb(kW * kH);
  Measure(
      "Present: a whole frame converted", "its frame read, its 32-bit picture written",
      [&] {
        d.Touch();
        pc::UpdateFrame(rig.M(), shown, false);
      },
      [&] {
        uint64_t seen = 0;
        for (int i = 0; i < kW * kH; i += 8) {
          uint64_t v;
          std::memcpy(&v, px + i, 8);
          seen |= v;
        }
        benchmark::DoNotOptimize(seen);
        std::memset(rgb.data(), static_cast<int>(seen & 1), rgb.size() * 4);
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
      },
      0, 0);
  pixman_image_unref(other);
  pixman_image_unref(pix);
}

void TrainerFigures() {
  benchrig::Trainer t(true);
  pc::Display& d = t.M().display;
  std::vector<uint8_t> frame(kW * kH);
  auto frameCopy = [&] {
    std::memcpy(frame.data(), d.Active(), frame.size());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  };
  int column = 1;
  ToggleCellHighlight(1, column);
  auto move = [&] {
    const int next = column % 5 + 1;
    ToggleCellHighlight(1, column);
    ToggleCellHighlight(1, next);
    column = next;
  };
  Measure(
      "Cursor move in an exercise: two cell inversions and a present", "frame copy",
      [&] {
        move();
        t.M().Present(true);
      },
      frameCopy, 0, 3);
  // What a window's present does after such a move: the rows it converts and uploads.
  pc::ShownFrame shown;
  pc::UpdateFrame(t.M(), shown, false);
  int redone = 0, moves = 0;
  Measure(
      "The present after a cursor move: conversion for the window", "a whole frame converted",
      [&] {
        move();
        pc::UpdateFrame(t.M(), shown, false);
        redone += shown.rowsRedone, ++moves;
      },
      [&] {
        d.Touch();
        pc::UpdateFrame(t.M(), shown, false);
      },
      0, 0);
  Figure rows{"The present after a cursor move: rows converted and uploaded", "the frame's rows"};
  rows.unit = "rows";
  rows.op = moves ? static_cast<double>(redone) / moves : 0;
  rows.base = d.Height();
  rows.ratio = rows.op / rows.base;
  rows.maxRatio = 0.1;
  g_figures.push_back(rows);
  // A quantity placed in the top-left cell and taken back, in turns: the cell, its row's
  // stock and its column's demand are drawn again.
  TransportProblem& p = Transport();
  const TransportProblem before = p;
  bool placed = false;
  Measure(
      "A placed quantity in an exercise: its cell, stock and demand drawn again", "frame copy",
      [&] {
        placed = !placed;
        const int16_t q = placed ? 50 : 0;
        p.Plan[1][1] = placed ? q : before.Plan[1][1];
        p.Stock[1] = static_cast<int16_t>(before.Stock[1] - q);
        p.Demand[1] = static_cast<int16_t>(before.Demand[1] - q);
        DrawTransportTable();
      },
      frameCopy, 0, 10);
  p = before;
  Measure(
      "DrawTransportTable, the whole table", "frame copy",
      [] {
        TableView().Drawn.valid = false;
        DrawTransportTable();
      },
      frameCopy, 0, 40);
  WinsMan().SaveBack = true;
  WinsMan().RedrawAll = false;
  WinsMan().UsePages = false;
  KbdEvents().KeyClick = false;
  AddIdleProc([] { pc::PC().keyboard.Push(pc::KeyPair{13, 0x1C}); });
  Measure(
      "MessageBox opened and closed, background saved", "frame copy",
      [] { MessageBox("Сообщение"_cp, "Задача решена верно!"_cp); }, frameCopy, 0, 40);
}

}  // namespace

int main() {
  std::printf(
      "bench_figures: each figure beside its floor, at 640x480 in 16 colours, medians "
      "of 31 turns\n");
  std::fflush(stdout);
  DrawingFigures();
  TrainerFigures();
  std::printf("\n| What | Measured | Floor | Floor measured | Ratio | Target |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const Figure& f : g_figures)
    std::printf("| %s | %s | %s | %s | %.2fx | %s%s |\n", f.what.c_str(), Amount(f, f.op).c_str(),
                f.floor.c_str(), Amount(f, f.base).c_str(), f.ratio, Target(f).c_str(),
                f.Met() ? "" : " (not met)");
  std::printf("\n");
  // A figure that misses its target fails the run (and so make bench), named.
  int missed = 0;
  for (const Figure& f : g_figures)
    if (!f.Met()) {
      std::printf("bench_figures: FAIL: %s: %s, target %s\n", f.what.c_str(), Amount(f, f.op).c_str(),
                  Target(f).c_str());
      ++missed;
    }
  return missed == 0 ? 0 : 1;
}
