#pragma once

#include <QFont>

namespace picgen {

// The artwork is committed, so only its author's machine needs this family; the generator
// names it rather than a generic one so that regenerating on another machine changes little.
inline constexpr const char* kFontFamily = "DejaVu Sans";

QFont DialFont(int pixelSize, QFont::Weight weight);

// False (after a message on stderr) when the family above is not what the system would use.
bool FontIsAvailable();

}  // namespace picgen
