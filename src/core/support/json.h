// A small JSON reader for the files the system reads (the simulator's world
// files): the whole text parsed into a tree, or a failure naming the line and
// column. Numbers are read without the locale; nesting is limited, so no
// input can exhaust the stack; an object's keys must be unique.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/support/status.h"

namespace flowtile::support::json {

struct Member;

struct Value {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;           // UTF-8
    std::vector<Value> items;     // an array's
    std::vector<Member> members;  // an object's, in file order
    int line = 0;                 // where the value starts (1-based)

    bool isNull() const { return type == Type::Null; }
    bool isBool() const { return type == Type::Bool; }
    bool isNumber() const { return type == Type::Number; }
    bool isString() const { return type == Type::String; }
    bool isArray() const { return type == Type::Array; }
    bool isObject() const { return type == Type::Object; }
    // An object's member, or null when there is none (or this is no object).
    const Value* find(const std::string& key) const;
};

// One member of an object. (A pair of a key and a Value would name Value
// before it is complete, which the standard library need not accept.)
struct Member {
    std::string key;
    Value value;
};

// "null", "true", "a number", ... for messages.
const char* typeName(Value::Type type);

inline constexpr int kMaxDepth = 64;

// The text as one JSON value (surrounding white space allowed). A failure's
// line is the line of the fault and its reason says what was expected there.
Expected<Value> parse(const std::string& text);

}  // namespace flowtile::support::json
