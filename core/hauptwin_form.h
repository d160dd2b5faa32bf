#pragma once

#include "core/pixels.h"

// The saver window as designed: the settings its controls start with before any
// handler runs. The window builds itself from these and nothing else.
namespace hauptwin_form {

inline constexpr char Name[] = "Hauptwin";
inline constexpr char Caption[] = "Hauptwin";  // never shown: there is no title bar
inline constexpr Rect NormalGeometry{0, 0, 792, 545};
inline constexpr Pixel Colour = 0xFF000000;  // shows wherever the image does not cover

inline constexpr char ImageName[] = "bild";
inline constexpr Rect ImageGeometry{0, 0, 800, 514};  // replaced by FormResize

inline constexpr char TimerName[] = "TimerUhr";
inline constexpr int TimerIntervalMs = 300;
inline constexpr bool TimerEnabled = true;

}  // namespace hauptwin_form
