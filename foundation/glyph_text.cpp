// The glyph form in texts of cells.
#include "foundation/glyph_text.h"

#include "platform/console/glyphs.h"

void AppendGlyph(std::string& text, std::string_view utf8) {
  text += kGlyphMark;
  text += utf8;
  text += kGlyphMark;
}

uint32_t GlyphFormAt(std::string_view text, std::size_t at, std::size_t& length) {
  length = 1;
  if (at >= text.size() || text[at] != kGlyphMark) return 0;
  const std::size_t end = text.find(kGlyphMark, at + 1);
  // One character and at most a few marks: a form is short, so a stray mark costs little.
  if (end == std::string_view::npos || end == at + 1 || end - at > 32) return 0;
  const uint32_t glyph = console::InternGlyph(text.substr(at + 1, end - at - 1));
  if (glyph != 0) length = end - at + 1;
  return glyph;
}

int CellCount(std::string_view text) {
  int cells = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 1;
    const uint32_t glyph = text[at] == kGlyphMark ? GlyphFormAt(text, at, length) : 0;
    cells += glyph != 0 ? console::GlyphWidth(glyph) : 1;
    at += length;
  }
  return cells;
}
