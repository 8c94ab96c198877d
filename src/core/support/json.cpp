/*
 * Parses a whole JSON text into a Value tree in one recursive-descent pass. value() dispatches on
 * the first character to the object, array, string, number and literal readers, and the two
 * container readers call value() one level deeper for each element. Every reader returns false on
 * a fault, and error() records only the first message, which document() turns into a failure.
 */
#include "core/support/json.h"

#include <charconv>

namespace flowtile::support::json {

namespace {

class Parser {
public:
    explicit Parser(const std::string& text) : t_(text) {}

    Expected<Value> document() {
        Value v;
        skipSpace();
        if (!value(v, 0)) return fail();
        skipSpace();
        if (pos_ < t_.size()) {
            error("nothing may follow the value");
            return fail();
        }
        return v;
    }

private:
    const std::string& t_;
    size_t pos_ = 0;
    int line_ = 1;
    // Offset where the current line starts, used for columns; only skipSpace moves it, which is
    // enough because a text cannot hold a raw line break.
    size_t lineStart_ = 0;
    std::string error_;
    int errorLine_ = 0;

    Failure fail() const { return Failure{{}, errorLine_, 0, error_}; }

    // Keeps only the first message, so callers that see a nested reader fail just return false and
    // the report points at the innermost fault.
    bool error(const std::string& what) {
        if (error_.empty()) {
            errorLine_ = line_;
            error_ = "column " + std::to_string(pos_ - lineStart_ + 1) + ": " + what;
        }
        return false;
    }

    // Counts a line at each LF, so CR LF and LF files number their lines alike.
    void skipSpace() {
        while (pos_ < t_.size()) {
            const char c = t_[pos_];
            if (c == '\n') {
                ++line_;
                lineStart_ = pos_ + 1;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++pos_;
        }
    }

    // Matches only the word itself; what follows is checked by the caller, so "truex" fails there
    // as a missing ',' or as trailing text.
    bool literal(const char* word) {
        size_t n = 0;
        while (word[n] != '\0') ++n;
        if (t_.compare(pos_, n, word) != 0) return error("expected a value");
        pos_ += n;
        return true;
    }

    // depth is 0 for the document's value and one more per enclosing container, so a value at
    // depth 65 fails before recursing further. The line is taken after the caller skipped white
    // space, so it is the line of the first character.
    bool value(Value& v, int depth) {
        if (depth > kMaxDepth) return error("nested too deeply");
        if (pos_ >= t_.size()) return error("expected a value, found the end of the file");
        v.line = line_;
        const char c = t_[pos_];
        switch (c) {
            case '{':
                v.type = Value::Type::Object;
                return object(v, depth);
            case '[':
                v.type = Value::Type::Array;
                return array(v, depth);
            case '"':
                v.type = Value::Type::String;
                return string(v.string);
            case 't':
                v.type = Value::Type::Bool;
                v.boolean = true;
                return literal("true");
            case 'f':
                v.type = Value::Type::Bool;
                return literal("false");
            case 'n':
                return literal("null");
            default:
                // Only '-' or a digit may start a number; a leading '+' or '.' falls to the error
                // below.
                if (c == '-' || (c >= '0' && c <= '9')) {
                    v.type = Value::Type::Number;
                    return number(v.number);
                }
                // Control bytes and DEL are shown as '?' so the message stays printable.
                return error(
                    std::string("unexpected character '") +
                    (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F ? std::string(1, c) : "?") +
                    "'");
        }
    }

    // Called on the '{'. Each round reads a quoted key, ':', a value, then ',' or '}', so a
    // trailing comma as in {"a":1,} fails at the '}' as a missing key.
    bool object(Value& v, int depth) {
        ++pos_;
        skipSpace();
        if (pos_ < t_.size() && t_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipSpace();
            if (pos_ >= t_.size() || t_[pos_] != '"') return error("expected a key in quotes");
            std::string key;
            if (!string(key)) return false;
            // Compares with every earlier member, which makes the first match of Value::find the
            // only one.
            for (const auto& m : v.members)
                if (m.key == key) return error("the key \"" + key + "\" appears twice");
            skipSpace();
            if (pos_ >= t_.size() || t_[pos_] != ':') return error("expected ':' after a key");
            ++pos_;
            skipSpace();
            // Appended before its value is read, which is then parsed in place; the reference
            // stays valid because nested readers only grow the new value's own vectors.
            v.members.push_back(Member{std::move(key), Value{}});
            if (!value(v.members.back().value, depth + 1)) return false;
            skipSpace();
            if (pos_ < t_.size() && t_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < t_.size() && t_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return error("expected ',' or '}'");
        }
    }

    // Same shape as object(): "[]" returns at once, and "[1,]" fails because value() finds ']'
    // where a value must start.
    bool array(Value& v, int depth) {
        ++pos_;
        skipSpace();
        if (pos_ < t_.size() && t_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipSpace();
            v.items.emplace_back();
            if (!value(v.items.back(), depth + 1)) return false;
            skipSpace();
            if (pos_ < t_.size() && t_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < t_.size() && t_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return error("expected ',' or ']'");
        }
    }

    // Checks the JSON grammar by hand before from_chars converts the span without the locale. A
    // leading 0 ends the integer part, so in "01" the number stops after the 0 and the caller
    // fails on the 1.
    bool number(double& out) {
        const size_t start = pos_;
        auto digits = [&] {
            const size_t from = pos_;
            while (pos_ < t_.size() && t_[pos_] >= '0' && t_[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        if (t_[pos_] == '-') ++pos_;
        if (pos_ < t_.size() && t_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            return error("expected digits");
        }
        if (pos_ < t_.size() && t_[pos_] == '.') {
            ++pos_;
            if (!digits()) return error("expected digits after '.'");
        }
        if (pos_ < t_.size() && (t_[pos_] == 'e' || t_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < t_.size() && (t_[pos_] == '+' || t_[pos_] == '-')) ++pos_;
            if (!digits()) return error("expected digits in the exponent");
        }
        // A magnitude beyond double, such as 1e999, comes back as an out-of-range error.
        const auto r = std::from_chars(t_.data() + start, t_.data() + pos_, out);
        if (r.ec != std::errc()) return error("a number out of range");
        return true;
    }

    // Encodes a code point as one to four UTF-8 bytes; for example 0xE9 gives 0xC3 0xA9.
    static void appendUtf8(std::string& s, unsigned cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Exactly four hex digits in either case: "00e9" gives 0xE9.
    bool hex4(unsigned& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos_ >= t_.size()) return error("expected four hex digits after \\u");
            const char c = t_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<unsigned>(c - 'A' + 10);
            else
                return error("expected four hex digits after \\u");
        }
        return true;
    }

    bool string(std::string& out) {
        ++pos_;  // the opening quote
        for (;;) {
            if (pos_ >= t_.size()) return error("a text without its closing quote");
            const char c = t_[pos_];
            if (c == '"') {
                ++pos_;
                return true;
            }
            // Raw bytes below 0x20, tabs and line breaks included, must be escaped.
            if (static_cast<unsigned char>(c) < 0x20)
                return error("a line break or control character inside a text");
            if (c != '\\') {
                out += c;
                ++pos_;
                continue;
            }
            ++pos_;
            if (pos_ >= t_.size()) return error("a text without its closing quote");
            const char e = t_[pos_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low;
                        if (t_.compare(pos_, 2, "\\u") != 0)
                            return error("a lone surrogate in \\u");
                        pos_ += 2;
                        if (!hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return error("a lone surrogate in \\u");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return error("a lone surrogate in \\u");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    // Steps back so the reported column is that of the unknown escape letter.
                    --pos_;
                    return error("an unknown escape after a backslash");
            }
        }
    }
};

}  // namespace

// Linear search in file order; for anything but an object, members is empty and the result is
// null.
const Value* Value::find(const std::string& key) const {
    for (const auto& m : members)
        if (m.key == key) return &m.value;
    return nullptr;
}

const char* typeName(Value::Type type) {
    switch (type) {
        case Value::Type::Null:
            return "null";
        case Value::Type::Bool:
            return "true or false";
        case Value::Type::Number:
            return "a number";
        case Value::Type::String:
            return "a text";
        case Value::Type::Array:
            return "a list";
        case Value::Type::Object:
            return "an object";
    }
    return "?";
}

Expected<Value> parse(const std::string& text) { return Parser(text).document(); }

}  // namespace flowtile::support::json
