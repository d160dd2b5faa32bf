#pragma once

// Where the picture goes on the screen, and where the two clock faces lie in it.

inline constexpr int PictureWidth = 800;
inline constexpr int PictureHeight = 600;

// Picture pixels; right and bottom are exclusive.
struct PictureRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

enum Face { LocalFace = 0, UtcFace = 1, FaceCount = 2 };

inline constexpr int FaceSize = 145;
inline constexpr PictureRect FaceRect[FaceCount] = {
    {416, 415, 416 + FaceSize, 415 + FaceSize},  // LOCAL, left
    {616, 415, 616 + FaceSize, 415 + FaceSize},  // UTC, right
};

// The image control's place on the screen, in screen pixels.
struct ImageRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The whole picture is always shown, as large as fits and centred; the window's black
// background fills the bands. A screen of 4:3 or narrower is filled across its width with
// the height rounded half-to-even from an extended-precision product; a wider screen is
// filled top to bottom with the width rounded the same way.
ImageRect LayoutPicture(int screenWidth, int screenHeight, int pictureWidth = PictureWidth,
                        int pictureHeight = PictureHeight);

// Nearest integer, an exact half to the even neighbour.
long long RoundHalfEven(long double value);
