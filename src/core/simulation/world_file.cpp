/*
 * Turns a world file's JSON into a World, checking every key, type and range, and turns a World
 * back into JSON text; it also decodes the PGM images a field may use as its floor. readWorldFile
 * reads the bytes and the file's folder, parseWorld parses the JSON, and readWorld walks the
 * sections in a fixed order, handing each to a read helper. Every check throws Bad at the first
 * problem, and only parseWorld catches it, turning it into a Failure with the JSON line. The field
 * comes before the solids, which come before the robot, so the default start and checkStart see
 * the final field size and every wall, box and cylinder.
 */
#include "core/simulation/world_file.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <set>

#include "core/support/json.h"
#include "core/support/text_file.h"

namespace flowtile::simulation {

namespace {

using support::Failure;
using support::json::Value;

// Limits on a floor image: its file size (64 MiB) and each side in pixels. pgmNumber rejects a
// larger width or height before any pixel buffer is sized from them.
constexpr std::size_t kMaxImageBytes = 64u << 20;
constexpr int kMaxImageSide = 8192;

// Thrown by every check in this file and caught only by parseWorld. line is the JSON line of the
// offending value; reason starts with the dotted path, such as "tapes[2].width: ...".
struct Bad {
    int line;
    std::string reason;
};

// Never returns, so a caller can use the checked value directly after the test.
[[noreturn]] void bad(const Value& v, const std::string& path, const std::string& why) {
    throw Bad{v.line, path + ": " + why};
}

std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The members of an object, each key one of `known`.
void expectObject(const Value& v, const std::string& path,
                  std::initializer_list<const char*> known) {
    // Rejecting unknown keys means a misspelt key such as "widht" is reported instead of silently
    // leaving the default in place.
    if (!v.isObject())
        bad(v, path, std::string("expected an object, found ") + support::json::typeName(v.type));
    for (const auto& [key, member] : v.members) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) {
            std::string list;
            for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
            // The error points at the member's own line; at the top level the path is empty, so
            // only the key is named.
            bad(member, path.empty() ? key : path + "." + key,
                "unknown key (known here: " + list + ")");
        }
    }
}

// At the root the path is empty, giving "ambientLight" rather than ".ambientLight".
std::string join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

double number(const Value& v, const std::string& path, double lo, double hi) {
    if (!v.isNumber())
        bad(v, path, std::string("expected a number, found ") + support::json::typeName(v.type));
    // NaN and infinities are rejected, and both bounds are inclusive. For example, shade 1.5 with
    // range 0..1 gives "expected a number from 0 to 1, found 1.5".
    if (!std::isfinite(v.number) || v.number < lo || v.number > hi)
        bad(v, path,
            "expected a number from " + fmt(lo) + " to " + fmt(hi) + ", found " + fmt(v.number));
    return v.number;
}

// An optional number member, kept as it is when absent.
void optNumber(const Value& obj, const std::string& path, const char* key, double& out, double lo,
               double hi) {
    // When the key is absent, out keeps whatever it held, so struct defaults such as a tape's
    // width of 19 survive.
    if (const Value* v = obj.find(key)) out = number(*v, join(path, key), lo, hi);
}

const Value& required(const Value& obj, const std::string& path, const char* key) {
    const Value* v = obj.find(key);
    // A missing member has no line of its own, so the enclosing object's line is reported.
    if (!v) bad(obj, join(path, key), "missing");
    return *v;
}

bool boolean(const Value& v, const std::string& path) {
    if (!v.isBool())
        bad(v, path,
            std::string("expected true or false, found ") + support::json::typeName(v.type));
    return v.boolean;
}

const Value& list(const Value& v, const std::string& path) {
    if (!v.isArray())
        bad(v, path, std::string("expected a list, found ") + support::json::typeName(v.type));
    return v;
}

// Bounds every coordinate and size, in millimetres.
constexpr double kMaxCoord = 1e6;

Vec point(const Value& v, const std::string& path) {
    // Exactly two items are accepted; [x, y, z] fails as well as [x].
    if (!v.isArray() || v.items.size() != 2) bad(v, path, "expected [x, y] in millimetres");
    return {number(v.items[0], path + "[0]", -kMaxCoord, kMaxCoord),
            number(v.items[1], path + "[1]", -kMaxCoord, kMaxCoord)};
}

// Builds an element path; for example "tapes" and 2 give "tapes[2]".
std::string item(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

void readField(const Value& v, World& w, const std::string& folder) {
    const std::string path = "field";
    expectObject(v, path, {"width", "height", "shade", "fence", "image"});
    // Width and height are required once a field object is present; without one, the Field
    // defaults of 1800 x 1800 stay.
    w.field.width = number(required(v, path, "width"), "field.width", 1, kMaxCoord);
    w.field.height = number(required(v, path, "height"), "field.height", 1, kMaxCoord);
    optNumber(v, path, "shade", w.field.shade, 0, 1);
    if (const Value* f = v.find("fence")) w.field.fence = boolean(*f, "field.fence");
    if (const Value* img = v.find("image")) {
        if (!img->isString() || img->string.empty())
            bad(*img, "field.image", "expected the name of a PGM file");
        // A name starting with '/' is used as it stands; any other is taken relative to the world
        // file's folder. That folder ends in '/' or is empty (see readWorldFile), so "worlds/"
        // plus "floor.pgm" gives "worlds/floor.pgm".
        const std::string file = img->string.front() == '/' ? img->string : folder + img->string;
        const support::Expected<std::string> bytes = support::readFileBytes(file, kMaxImageBytes);
        if (!bytes) bad(*img, "field.image", file + ": cannot be read");
        auto image = parsePgm(*bytes);
        if (!image) bad(*img, "field.image", file + ": " + image.failure().reason);
        // The resolved name is kept so that worldFileText can write the image back into the file.
        image->file = file;
        w.field.image = std::move(*image);
    }
}

// Each tape needs at least two points. Tapes are appended to the world in file order, after any
// already there.
void readTapes(const Value& v, World& w) {
    const Value& l = list(v, "tapes");
    for (size_t i = 0; i < l.items.size(); ++i) {
        const Value& t = l.items[i];
        const std::string path = item("tapes", i);
        expectObject(t, path, {"points", "width", "shade", "closed"});
        Tape tape;
        const Value& pts = list(required(t, path, "points"), path + ".points");
        // The error points at the points list itself, since there is no missing element to point
        // at.
        if (pts.items.size() < 2) bad(pts, path + ".points", "expected at least two points");
        for (size_t k = 0; k < pts.items.size(); ++k)
            tape.points.push_back(point(pts.items[k], item(path + ".points", k)));
        optNumber(t, path, "width", tape.width, 0.1, 10000);
        optNumber(t, path, "shade", tape.shade, 0, 1);
        if (const Value* c = t.find("closed")) tape.closed = boolean(*c, path + ".closed");
        w.tapes.push_back(std::move(tape));
    }
}

// A wall from a to b becomes a Block centred on the midpoint, with length len + thickness so it
// reaches half a thickness past each end. For example, [0,0] to [100,0] with thickness 10 gives
// centre [50,0], length 110, depth 10 and angle 0.
void readWalls(const Value& v, World& w) {
    const Value& l = list(v, "walls");
    for (size_t i = 0; i < l.items.size(); ++i) {
        const Value& o = l.items[i];
        const std::string path = item("walls", i);
        expectObject(o, path, {"from", "to", "thickness"});
        const Vec a = point(required(o, path, "from"), path + ".from");
        const Vec b = point(required(o, path, "to"), path + ".to");
        double thickness = 10;
        optNumber(o, path, "thickness", thickness, 0.1, 10000);
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // Coincident ends would give no direction for the angle.
        if (len <= 0) bad(o, path, "from and to are the same point");
        w.blocks.push_back(
            Block{{(a.x + b.x) / 2, (a.y + b.y) / 2},
                  len + thickness,
                  thickness,
                  std::atan2(b.y - a.y, b.x - a.x) * 180.0 / 3.14159265358979323846});
    }
}

// A box's size is [length along its angle, depth across it]; the angle defaults to 0.
void readBoxes(const Value& v, World& w) {
    const Value& l = list(v, "boxes");
    for (size_t i = 0; i < l.items.size(); ++i) {
        const Value& o = l.items[i];
        const std::string path = item("boxes", i);
        expectObject(o, path, {"center", "size", "angle"});
        Block b;
        b.center = point(required(o, path, "center"), path + ".center");
        const Value& size = required(o, path, "size");
        if (!size.isArray() || size.items.size() != 2)
            bad(size, path + ".size", "expected [length, depth] in millimetres");
        b.length = number(size.items[0], path + ".size[0]", 0.1, kMaxCoord);
        b.depth = number(size.items[1], path + ".size[1]", 0.1, kMaxCoord);
        // The angle is kept as written (within ±3600), not reduced to one turn.
        optNumber(o, path, "angle", b.angleDeg, -3600, 3600);
        w.blocks.push_back(b);
    }
}

void readCylinders(const Value& v, World& w) {
    const Value& l = list(v, "cylinders");
    for (size_t i = 0; i < l.items.size(); ++i) {
        const Value& o = l.items[i];
        const std::string path = item("cylinders", i);
        expectObject(o, path, {"center", "radius"});
        Cylinder c;
        c.center = point(required(o, path, "center"), path + ".center");
        c.radius = number(required(o, path, "radius"), path + ".radius", 0.1, kMaxCoord);
        w.cylinders.push_back(c);
    }
}

void readLights(const Value& v, World& w) {
    const Value& l = list(v, "lights");
    for (size_t i = 0; i < l.items.size(); ++i) {
        const Value& o = l.items[i];
        const std::string path = item("lights", i);
        expectObject(o, path, {"at", "intensity"});
        Light light;
        light.at = point(required(o, path, "at"), path + ".at");
        // Intensity may go up to 1000, well above full scale, for strong lights.
        optNumber(o, path, "intensity", light.intensity, 0, 1000);
        w.lights.push_back(light);
    }
}

// Pairs the file's kind names with SensorKind. Reading and sensorKindName use the same table, so
// the names written match those read.
const std::pair<const char*, SensorKind> kKinds[] = {
    {"floor", SensorKind::Floor},   {"distance", SensorKind::Distance},
    {"ping", SensorKind::Ping},     {"light", SensorKind::Light},
    {"touch", SensorKind::Touch},   {"direction", SensorKind::Direction},
    {"switch", SensorKind::Switch}, {"potentiometer", SensorKind::Potentiometer},
};

SensorMount readSensor(const Value& o, const std::string& path) {
    // "on" is accepted for any kind here and rejected below unless the sensor is a switch.
    expectObject(o, path,
                 {"connector", "kind", "at", "angle", "range", "spot", "cone", "reach", "noise",
                  "directional", "pressed", "released", "value", "on"});
    SensorMount s;
    s.connector =
        static_cast<int>(number(required(o, path, "connector"), path + ".connector", 1, 20));
    // The value is cast first and then compared with what was written, which rejects fractions.
    // For example, 2.5 casts to 2, and since 2 != 2.5 it is an error.
    if (s.connector != required(o, path, "connector").number)
        bad(required(o, path, "connector"), path + ".connector",
            "expected a whole number from 1 to 20");
    const Value& kind = required(o, path, "kind");
    bool known = false;
    // A kind that is not a string leaves known false and falls through to the same error.
    if (kind.isString())
        for (const auto& [name, k] : kKinds)
            if (kind.string == name) {
                s.kind = k;
                known = true;
            }
    if (!known) {
        std::string names;
        for (const auto& [name, k] : kKinds) names += std::string(names.empty() ? "" : ", ") + name;
        bad(kind, path + ".kind", "expected one of " + names);
    }
    if (const Value* at = o.find("at")) s.at = point(*at, path + ".at");
    optNumber(o, path, "angle", s.angleDeg, -3600, 3600);
    // range stays 0 when absent; worldFileText writes it back only when it is above 0.
    optNumber(o, path, "range", s.range, 1, 100000);
    optNumber(o, path, "spot", s.spot, 0, 1000);
    optNumber(o, path, "cone", s.cone, 0, 90);
    optNumber(o, path, "reach", s.reach, 0, 1000);
    optNumber(o, path, "noise", s.noise, 0, 1);
    if (const Value* d = o.find("directional")) s.directional = boolean(*d, path + ".directional");
    // pressed goes through a double because optNumber works on doubles; the cast truncates, so
    // 100.7 becomes 100.
    double pressed = s.pressed;
    optNumber(o, path, "pressed", pressed, 0, 4095);
    s.pressed = static_cast<int>(pressed);
    if (const Value* r = o.find("released"))
        s.released = static_cast<int>(number(*r, path + ".released", 0, 4095));
    // When "value" is absent, the -1 default passes through the double unchanged; from the file
    // only 0 .. 4095 is accepted.
    double value = s.value;
    optNumber(o, path, "value", value, 0, 4095);
    s.value = static_cast<int>(value);
    // "on" is read after "value", so it overrides a value given alongside it.
    if (const Value* on = o.find("on")) {
        if (s.kind != SensorKind::Switch) bad(*on, path + ".on", "only a switch is on or off");
        s.value = boolean(*on, path + ".on") ? 4095 : 0;  // clamped to the board's full scale
    }
    return s;
}

// The robot must start with its whole body on the field and clear of every
// wall, box and cylinder: a body that starts inside a solid could never be
// driven out of it cleanly, and one off the field is outside the fence.
// `at` is the value the start came from (the robot, or the file, when the
// start is the middle of the field by default).
void checkStart(const World& w, const Value& at, bool given) {
    const RobotBody& r = w.robot;
    const Pose& s = r.start;
    const std::string where = "the robot (radius " + fmt(r.radius) + " mm) at [" + fmt(s.x) + ", " +
                              fmt(s.y) + "]" +
                              (given ? "" : ", the middle of the field as no start is given,");
    // The whole disc of the body must lie on the field. For example, with an 1800 mm field and
    // radius 75, x must be from 75 to 1725.
    if (s.x - r.radius < 0 || s.x + r.radius > w.field.width || s.y - r.radius < 0 ||
        s.y + r.radius > w.field.height)
        bad(at, "robot.start",
            where + " does not lie wholly on the field (" + fmt(w.field.width) + " x " +
                fmt(w.field.height) + " mm)");
    // A clearance below the radius means some solid reaches into the body's disc. The world is not
    // indexed yet, so clearance looks at every solid.
    if (clearance(w, {s.x, s.y}) < r.radius)
        bad(at, "robot.start", where + " overlaps a wall, box or cylinder");
}

void readRobot(const Value& v, World& w) {
    const std::string path = "robot";
    expectObject(v, path, {"start", "track", "radius", "speedPerPercent", "motorLagMs", "sensors"});
    RobotBody& r = w.robot;
    if (const Value* s = v.find("start")) {
        expectObject(*s, "robot.start", {"x", "y", "heading"});
        r.start.x =
            number(required(*s, "robot.start", "x"), "robot.start.x", -kMaxCoord, kMaxCoord);
        r.start.y =
            number(required(*s, "robot.start", "y"), "robot.start.y", -kMaxCoord, kMaxCoord);
        optNumber(*s, "robot.start", "heading", r.start.headingDeg, -3600, 3600);
    } else {
        // Without a start, the robot takes the middle of the field, facing +y; this relies on the
        // field having been read already.
        r.start = {w.field.width / 2, w.field.height / 2, 90};
    }
    optNumber(v, path, "track", r.track, 1, 10000);
    // The radius is read after the start, which is why checkStart can only run at the end of this
    // function.
    optNumber(v, path, "radius", r.radius, kMinRobotRadius, 10000);
    optNumber(v, path, "speedPerPercent", r.speedPerPercent, 0, kMaxSpeedPerPercent);
    optNumber(v, path, "motorLagMs", r.motorLagMs, 0, 1000);
    if (const Value* s = v.find("sensors")) {
        const Value& l = list(*s, "robot.sensors");
        // Connectors already used. A second sensor on, say, connector 3 fails with "CN3 has a
        // sensor already".
        std::set<int> seen;
        for (size_t i = 0; i < l.items.size(); ++i) {
            const std::string p = item("robot.sensors", i);
            SensorMount m = readSensor(l.items[i], p);
            if (!seen.insert(m.connector).second)
                bad(l.items[i], p + ".connector",
                    "CN" + std::to_string(m.connector) + " has a sensor already");
            r.sensors.push_back(m);
        }
    }
    const Value* start = v.find("start");
    // The error points at the start object when one was given, and otherwise at the robot object.
    checkStart(w, start ? *start : v, start != nullptr);
}

World readWorld(const Value& root, const std::string& folder) {
    World w;
    expectObject(root, "",
                 {"format", "version", "name", "seed", "field", "tapes", "walls", "boxes",
                  "cylinders", "lights", "ambientLight", "north", "robot"});
    // Both format and version are optional; when present they must match exactly.
    if (const Value* f = root.find("format")) {
        if (!f->isString() || f->string != "flowtile-world")
            bad(*f, "format", "expected \"flowtile-world\"");
    }
    if (const Value* ver = root.find("version")) {
        if (number(*ver, "version", 1, 1000) != 1)
            bad(*ver, "version", "this system reads version 1");
    }
    if (const Value* n = root.find("name")) {
        if (!n->isString()) bad(*n, "name", "expected a text");
        w.name = n->string;
    }
    if (const Value* s = root.find("seed")) {
        // The upper bound is 2^53 - 1, the largest whole number a double holds exactly, so the
        // value converts to the integer seed without loss.
        const double seed = number(*s, "seed", 0, 9007199254740991.0);
        if (seed != std::floor(seed)) bad(*s, "seed", "expected a whole number");
        w.seed = static_cast<std::uint64_t>(seed);
    }
    // The order matters: the robot start check and its default depend on the field size and on the
    // solids read before it.
    if (const Value* f = root.find("field")) readField(*f, w, folder);
    if (const Value* t = root.find("tapes")) readTapes(*t, w);
    if (const Value* t = root.find("walls")) readWalls(*t, w);
    if (const Value* t = root.find("boxes")) readBoxes(*t, w);
    if (const Value* t = root.find("cylinders")) readCylinders(*t, w);
    if (const Value* t = root.find("lights")) readLights(*t, w);
    optNumber(root, "", "ambientLight", w.ambientLight, 0, 1);
    optNumber(root, "", "north", w.northDeg, -3600, 3600);
    if (const Value* r = root.find("robot")) {
        readRobot(*r, w);
    } else {
        // With no robot section, the default body still starts in the middle and is still checked,
        // so a box in the middle of the field makes the file fail.
        w.robot.start = {w.field.width / 2, w.field.height / 2, 90};
        checkStart(w, root, false);
    }
    return w;
}

// The next header token of a PGM (comments skipped); empty at the end.
std::string pgmToken(const std::string& b, size_t& pos) {
    // Skips white space and '#' comments (to the end of their line) repeatedly, until a token or
    // the end of the buffer.
    for (;;) {
        while (pos < b.size() && std::isspace(static_cast<unsigned char>(b[pos]))) ++pos;
        if (pos < b.size() && b[pos] == '#') {
            while (pos < b.size() && b[pos] != '\n') ++pos;
            continue;
        }
        break;
    }
    const size_t start = pos;
    // A token also ends at '#', so "255#note" yields "255" and leaves the comment for the next
    // call.
    while (pos < b.size() && !std::isspace(static_cast<unsigned char>(b[pos])) && b[pos] != '#')
        ++pos;
    return b.substr(start, pos - start);
}

bool pgmNumber(const std::string& b, size_t& pos, long limit, long& out) {
    const std::string t = pgmToken(b, pos);
    // At most nine digits keeps out below 10^9, so it cannot overflow a long before the limit
    // test; zero is rejected by the range test.
    if (t.empty() || t.size() > 9) return false;
    out = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return out >= 1 && out <= limit;
}

}  // namespace

const char* sensorKindName(SensorKind kind) {
    for (const auto& [name, k] : kKinds)
        if (k == kind) return name;
    // Reached only for a kind missing from kKinds.
    return "?";
}

support::Expected<FloorImage> parsePgm(const std::string& b) {
    size_t pos = 0;
    const std::string magic = pgmToken(b, pos);
    // P2 is the text form (decimal samples) and P5 the binary form of the PGM format.
    if (magic != "P2" && magic != "P5") return Failure{{}, 0, 0, "not a PGM image (P2 or P5)"};
    long w, h, maxval;
    if (!pgmNumber(b, pos, kMaxImageSide, w) || !pgmNumber(b, pos, kMaxImageSide, h))
        return Failure{
            {},
            0,
            0,
            "a PGM image's size must be 1 to " + std::to_string(kMaxImageSide) + " pixels a side"};
    if (!pgmNumber(b, pos, 65535, maxval))
        return Failure{{}, 0, 0, "a PGM image's largest value must be 1 to 65535"};
    FloorImage img;
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    // At most 8192 x 8192 = 67,108,864 pixels, which fits size_t without overflow.
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    img.grey.resize(count);
    if (magic == "P5") {
        // The format puts exactly one white-space byte after the largest value; pgmToken stopped
        // on it.
        ++pos;  // the one white space after the header
        // A largest value above 255 means two bytes per sample, most significant byte first.
        const size_t bytesPer = maxval > 255 ? 2 : 1;
        // pos is tested first so that the unsigned subtraction cannot wrap around.
        if (pos > b.size() || b.size() - pos < count * bytesPer)
            return Failure{{}, 0, 0, "the PGM image is cut short"};
        for (size_t i = 0; i < count; ++i) {
            long v = static_cast<unsigned char>(b[pos + i * bytesPer]);
            if (bytesPer == 2) v = v * 256 + static_cast<unsigned char>(b[pos + i * 2 + 1]);
            // Samples are clamped to maxval and scaled to 0..255. For example, with maxval 1000, a
            // sample of 500 gives 500 * 255 / 1000 = 127.
            img.grey[i] = static_cast<std::uint8_t>(std::min(v, maxval) * 255 / maxval);
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            const std::string t = pgmToken(b, pos);
            if (t.empty()) return Failure{{}, 0, 0, "the PGM image is cut short"};
            long v = 0;
            for (char c : t) {
                // The check runs before each digit is added, so a long run of digits is rejected
                // instead of overflowing; values up to 655359 can pass and are then clamped to
                // maxval.
                if (c < '0' || c > '9' || v > 65535)
                    return Failure{{}, 0, 0, "a PGM pixel is not a number"};
                v = v * 10 + (c - '0');
            }
            img.grey[i] = static_cast<std::uint8_t>(std::min(v, maxval) * 255 / maxval);
        }
    }
    return img;
}

support::Expected<World> parseWorld(const std::string& text, const std::string& folder) {
    auto root = support::json::parse(text);
    // JSON syntax errors are returned as the parser reported them.
    if (!root) return root.failure();
    try {
        return readWorld(*root, folder);
    } catch (const Bad& b) {
        // Column 0 and no file name: readWorldFile fills in the file.
        return Failure{{}, b.line, 0, b.reason};
    }
}

support::Expected<World> readWorldFile(const std::string& path) {
    const support::Expected<std::string> read =
        support::readFileBytes(path, kMaxWorldFileBytes + 1);
    if (!read) return Failure{path, 0, 0, "cannot be read"};
    const std::string& bytes = *read;
    // Any content longer than kMaxWorldFileBytes is refused before parsing.
    if (bytes.size() > kMaxWorldFileBytes)
        return Failure{path, 0, 0, "larger than a world file can be"};
    // The folder keeps its trailing '/'; a path without a slash gives an empty folder, so image
    // names are used as written.
    const auto slash = path.find_last_of('/');
    auto world =
        parseWorld(bytes, slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
    if (!world) {
        Failure f = world.failure();
        // Every failure, JSON or world, is labelled with the world file's path.
        f.file = path;
        return f;
    }
    return world;
}

namespace {

std::string num(double v) {
    char buf[32];
    // Rounds to a thousandth of a millimetre before printing, so 12.34567 is written as 12.346;
    // %.10g keeps large coordinates from switching to exponent form.
    std::snprintf(buf, sizeof buf, "%.10g", std::round(v * 1000) / 1000);
    return buf;
}
std::string pt(Vec v) { return "[" + num(v.x) + ", " + num(v.y) + "]"; }
// Escapes quotes and backslashes. Control characters such as a newline are dropped, not escaped,
// so a name containing one comes back without it.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}
// A list of JSON objects, one a line.
std::string lines(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += std::string(i ? ",\n    " : "\n    ") + items[i];
    return out + (items.empty() ? "]" : "\n  ]");
}

}  // namespace

// Writes every section, defaults included, so the text does not depend on the reader's defaults.
// An image is written only when its file name is known.
std::string worldFileText(const World& w) {
    std::string t = "{\n  \"format\": \"flowtile-world\", \"version\": 1,\n";
    if (!w.name.empty()) t += "  \"name\": " + quoted(w.name) + ",\n";
    t += "  \"seed\": " + std::to_string(w.seed) + ",\n";
    t += "  \"field\": {\"width\": " + num(w.field.width) + ", \"height\": " + num(w.field.height) +
         ", \"shade\": " + num(w.field.shade) +
         ", \"fence\": " + (w.field.fence ? "true" : "false");
    if (w.field.image && !w.field.image->file.empty())
        t += ", \"image\": " + quoted(w.field.image->file);
    t += "},\n";
    std::vector<std::string> items;
    for (const Tape& tape : w.tapes) {
        std::string pts;
        for (const Vec& v : tape.points) pts += (pts.empty() ? "" : ", ") + pt(v);
        items.push_back("{\"points\": [" + pts + "], \"width\": " + num(tape.width) +
                        ", \"shade\": " + num(tape.shade) +
                        ", \"closed\": " + (tape.closed ? "true" : "false") + "}");
    }
    t += "  \"tapes\": " + lines(items) + ",\n";
    items.clear();
    // Walls are read as solid blocks: written back as boxes, the same solid.
    for (const Block& b : w.blocks)
        items.push_back("{\"center\": " + pt(b.center) + ", \"size\": [" + num(b.length) + ", " +
                        num(b.depth) + "], \"angle\": " + num(b.angleDeg) + "}");
    t += "  \"boxes\": " + lines(items) + ",\n";
    items.clear();
    for (const Cylinder& c : w.cylinders)
        items.push_back("{\"center\": " + pt(c.center) + ", \"radius\": " + num(c.radius) + "}");
    t += "  \"cylinders\": " + lines(items) + ",\n";
    items.clear();
    for (const Light& l : w.lights)
        items.push_back("{\"at\": " + pt(l.at) + ", \"intensity\": " + num(l.intensity) + "}");
    t += "  \"lights\": " + lines(items) + ",\n";
    t += "  \"ambientLight\": " + num(w.ambientLight) + ",\n";
    t += "  \"north\": " + num(w.northDeg) + ",\n";
    const RobotBody& r = w.robot;
    t += "  \"robot\": {\n    \"start\": {\"x\": " + num(r.start.x) + ", \"y\": " + num(r.start.y) +
         ", \"heading\": " + num(r.start.headingDeg) + "},\n";
    t += "    \"track\": " + num(r.track) + ", \"radius\": " + num(r.radius) +
         ", \"speedPerPercent\": " + num(r.speedPerPercent) +
         ", \"motorLagMs\": " + num(r.motorLagMs) + ",\n";
    items.clear();
    for (const SensorMount& s : r.sensors) {
        std::string o = "{\"connector\": " + std::to_string(s.connector) + ", \"kind\": \"" +
                        sensorKindName(s.kind) + "\", \"at\": " + pt(s.at) +
                        ", \"angle\": " + num(s.angleDeg) + ", \"noise\": " + num(s.noise);
        // 0 means no range was given, and the reader's minimum for range is 1, so 0 is left out.
        if (s.range > 0) o += ", \"range\": " + num(s.range);
        // Only the fields that readSensor uses for that kind are added; the rest are left out.
        switch (s.kind) {
            case SensorKind::Floor:
                o += ", \"spot\": " + num(s.spot);
                break;
            case SensorKind::Ping:
                o += ", \"cone\": " + num(s.cone);
                break;
            case SensorKind::Touch:
                o += ", \"reach\": " + num(s.reach) + ", \"pressed\": " + std::to_string(s.pressed);
                if (s.released) o += ", \"released\": " + std::to_string(*s.released);
                break;
            case SensorKind::Light:
                o += std::string(", \"directional\": ") + (s.directional ? "true" : "false");
                break;
            case SensorKind::Switch:
            case SensorKind::Potentiometer:
                // A value of -1 ("by kind") is left out, since the reader accepts only 0 .. 4095.
                // A switch is written with its value, not "on".
                if (s.value >= 0) o += ", \"value\": " + std::to_string(s.value);
                break;
            // Distance and direction sensors have no extra fields beyond range.
            default:
                break;
        }
        items.push_back(o + "}");
    }
    t += "    \"sensors\": " + lines(items) + "\n  }\n}\n";
    return t;
}

}  // namespace flowtile::simulation
