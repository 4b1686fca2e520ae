#pragma once
// The graphics library's drawing as it was first written: one pixel at a time, each pixel
// clipped on its own. Kept only to check the faster drawing against, pixel for pixel; it
// reads the same library state and draws into the same video memory.
#include <string_view>

namespace bgiref {

void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void Bar(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, void* bitmap);
void PutImage(int x, int y, const void* bitmap, int op);
void OutTextXY(int x, int y, std::string_view s);

}  // namespace bgiref
