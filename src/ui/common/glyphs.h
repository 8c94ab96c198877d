// The command glyphs of the palette, the rows and the dialogs, and the
// palette button table of the main window.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <array>

namespace flowtile::ui {

// One palette button of the command panel.
struct PaletteButton {
    const char* name;   // object name (btnMotor ...)
    int tag;            // the statement kind it inserts
    int left, top;      // position inside the palette
    int hintMessage;    // hint from the message table
    const char* glyph;  // glyph file name without extension
};

constexpr int kPaletteButtonWidth = 56;
constexpr int kPaletteButtonHeight = 36;

// The 21 palette buttons; the index is the button identity kept in
// editCommand.selectedPaletteButton.
extern const std::array<PaletteButton, 21> kPaletteButtons;
int paletteIndex(const char* name);  // -1 when unknown

// The hidden buttons that only lend their glyphs to rows.
struct IconSourceButton {
    const char* name;
    int tag;
    const char* glyph;
};
extern const std::array<IconSourceButton, 16> kIconSourceButtons;

// Glyph of a row of statement kind `sno` and cell kind `cno`.
const char* rowGlyph(int sno, int cno);
// Glyph of a condition kind of the condition chooser.
const char* conditionGlyph(int kind);

// A glyph rendered crisp for the device pixel ratio (cached).
QPixmap glyphPixmap(const QString& name, QSize logicalSize, qreal devicePixelRatio);
// An icon of a glyph; command glyphs are 48 x 32, tool-bar glyphs 24 x 24.
QIcon glyphIcon(const QString& name, QSize base = QSize(48, 32));

}  // namespace flowtile::ui
