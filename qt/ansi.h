#pragma once

#include <QString>
#include <string>
#include <string_view>

// Windows-1252, the single-byte code page of the settings file and the caption.
// Every byte maps to one character and back; the five bytes the code page leaves
// undefined map to the C1 control characters of the same value.
QString AnsiToText(std::string_view bytes);

// A character the code page cannot hold becomes "?".
std::string TextToAnsi(const QString& text);
