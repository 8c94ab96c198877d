/*
 * Maps palette buttons, statement kinds and condition kinds to glyph names, and renders named
 * glyphs from the SVG resources into cached pixmaps. rowGlyph and conditionGlyph turn model kinds
 * into a name using the two button tables. glyphPixmap turns a name, a logical size and a pixel
 * ratio into a pixmap, and glyphIcon bundles the pixmaps for ratios 1 and 2.
 */
#include "ui/common/glyphs.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <cstring>

#include "core/model/command.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource registration sits in this
// file-scope wrapper, which glyphPixmap calls once.
static void initGlyphResources() { Q_INIT_RESOURCE(icons); }

namespace flowtile::ui {

using namespace model;

// Buttons stand in three columns at left 8, 72 and 136, with tops from 8 to 268. The array order
// is the identity paletteIndex returns, so reordering entries changes what a stored index names.
const std::array<PaletteButton, 21> kPaletteButtons{{
    {"btnMotor", 21, 8, 8, 80, "motor"},
    {"btn3chMotor", 45, 8, 44, 165, "motor3ch"},
    {"btnWait", 29, 8, 80, 81, "wait"},
    {"btnLed", 34, 8, 116, 82, "led"},
    {"btnOut", 40, 8, 152, 95, "out"},
    {"btnIf", 1, 8, 196, 87, "if"},
    {"btnElseIf", 2, 8, 232, 88, "elseif"},
    {"btnElse", 3, 8, 268, 89, "else"},
    {"btnLcd", 41, 72, 8, 83, "lcd"},
    {"btnExMotor", 42, 72, 44, 166, "exmotor"},
    {"btnTimer", 30, 72, 80, 84, "timer"},
    {"btnVar", 31, 72, 116, 85, "var"},
    {"btnServo", 39, 72, 152, 102, "servo"},
    {"btnWhile", 4, 72, 196, 90, "while"},
    {"btnFor", 5, 72, 232, 91, "for"},
    {"btnBreak", 7, 72, 268, 92, "break"},
    {"btnMcb", 38, 136, 8, 94, "pwm"},
    {"btnCode", 33, 136, 116, 96, "code"},
    {"btnContinue", 6, 136, 196, 97, "continue"},
    {"btnSubProg", 9, 136, 232, 98, "subprog"},
    {"btnReturn", 10, 136, 268, 99, "return"},
}};

// The three end buttons carry tag 0, which rowGlyph's search skips; their glyphs are reached only
// through its BlockEnd branch.
const std::array<IconSourceButton, 16> kIconSourceButtons{{
    {"btnStop", 20, "stop"},
    {"btnFwd", 21, "fwd"},
    {"btnBwd", 22, "bwd"},
    {"btnLSpin", 23, "lspin"},
    {"btnRSpin", 24, "rspin"},
    {"btnFlTurn", 25, "flturn"},
    {"btnFrTurn", 26, "frturn"},
    {"btnBlTurn", 27, "blturn"},
    {"btnBrTurn", 28, "brturn"},
    {"btnEndIf", 0, "endif"},
    {"btnEndWhile", 0, "endwhile"},
    {"btnEndFor", 0, "endfor"},
    {"btnGLedOff", 34, "gledoff"},
    {"btnGLedOn", 35, "gledon"},
    {"btnRLedOff", 36, "rledoff"},
    {"btnRLedOn", 37, "rledon"},
}};

// Linear search by object name: the first match wins, and an unknown name gives -1.
int paletteIndex(const char* name) {
    for (size_t i = 0; i < kPaletteButtons.size(); ++i) {
        if (std::strcmp(kPaletteButtons[i].name, name) == 0) return static_cast<int>(i);
    }
    return -1;
}

const char* rowGlyph(int sno, int cno) {
    // BlockEnd rows pick their glyph by cell kind, with endif for any cell kind other than
    // EndWhile and EndFor.
    if (sno == BlockEnd) {
        if (cno == cell::EndWhile) return "endwhile";
        if (cno == cell::EndFor) return "endfor";
        return "endif";
    }
    // Motor, three-channel and setup kinds are settled before the table searches, so no table
    // entry can override them.
    if (sno == Motor) return "motor";
    if (isThreeChannel(sno)) return "motor3ch";
    if (sno == IoSetup) return "setup";
    // The hidden icon sources first (Fwd shares Tag 21 with btnMotor), then
    // the palette button whose Tag is the statement kind.
    for (const IconSourceButton& b : kIconSourceButtons) {
        if (b.tag == sno && sno != 0) return b.glyph;
    }
    for (const PaletteButton& b : kPaletteButtons) {
        if (b.tag == sno) return b.glyph;
    }
    return "code";
}

const char* conditionGlyph(int kind) {
    switch (kind) {
        case cell::InfiniteLoop:
            return "loop";
        case cell::GLedOff:
            return "led";
        case cell::Sensor13:
        case cell::Sensor:
            return "sensor";
        case cell::Timer:
            return "timer";
        case cell::VarConst:
        case cell::VarSource:
            return "var";
        case cell::Code:
            return "code";
        case cell::Out:
            return "out";
        case cell::Dir:
            return "dir";
        default:
            return "if";
    }
}

QPixmap glyphPixmap(const QString& name, QSize logicalSize, qreal dpr) {
    static bool resourcesReady = false;
    if (!resourcesReady) {
        initGlyphResources();
        resourcesReady = true;
    }
    static QHash<QString, QPixmap> cache;
    // The key holds the name, logical size and ratio, e.g. motor/48x32@2, so each combination is
    // rendered once; the cache never drops entries.
    const QString key = QStringLiteral("%1/%2x%3@%4")
                            .arg(name)
                            .arg(logicalSize.width())
                            .arg(logicalSize.height())
                            .arg(dpr);
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    // The pixmap is allocated in device pixels: 48x32 at ratio 2 gives 96x64.
    QPixmap pm(logicalSize * dpr);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
    // A missing or unreadable SVG still yields a transparent pixmap, and that blank result is
    // cached too.
    if (renderer.isValid()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Keep the glyph's own aspect ratio inside the requested box.
        QSizeF s = renderer.defaultSize();
        s.scale(QSizeF(pm.size()), Qt::KeepAspectRatio);
        // Example: a 24x24 default size scaled into 96x64 becomes 64x64 at origin (16, 0).
        const QPointF origin((pm.width() - s.width()) / 2, (pm.height() - s.height()) / 2);
        renderer.render(&p, QRectF(origin, s));
    }
    // The ratio is set after painting, so the painter worked in device pixels while the pixmap
    // reports its logical size to layouts.
    pm.setDevicePixelRatio(dpr);
    cache.insert(key, pm);
    return pm;
}

QIcon glyphIcon(const QString& name, QSize base) {
    QIcon icon;
    for (qreal dpr : {1.0, 2.0}) {
        icon.addPixmap(glyphPixmap(name, base, dpr));
    }
    return icon;
}

}  // namespace flowtile::ui
