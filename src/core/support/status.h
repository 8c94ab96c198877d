// The one shape of a failure in the core: which file, which line, which
// numbered message (0 for none) and a reason in plain words. Readers,
// writers, processes and the build return it; the caller decides how to show
// it. A Status or Expected that is dropped unread is a compile warning.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace flowtile::support {

struct Failure {
    std::string file;
    int line = 0;     // 1-based line of `file`, 0 when no line is at fault
    int message = 0;  // numbered message to show, 0 for none
    std::string reason;

    // " (line N)" when a line is at fault, else empty.
    std::string lineSuffix() const {
        return line > 0 ? " (line " + std::to_string(line) + ")" : std::string();
    }
    // lineSuffix() + ": " + reason (without a reason, lineSuffix() alone).
    std::string detail() const {
        return lineSuffix() + (reason.empty() ? std::string() : ": " + reason);
    }
    // file + detail(), "<file> (line N): <reason>"; the reason alone when no
    // file is named.
    std::string text() const { return file.empty() ? reason : file + detail(); }
};

// Success, or a failure.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Failure failure) : failure_(std::move(failure)) {}  // NOLINT: implicit by design

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const { return *failure_; }

private:
    std::optional<Failure> failure_;
};

// A value, or the failure that kept it from being made.
template <class T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : v_(std::move(value)) {}          // NOLINT: implicit by design
    Expected(Failure failure) : v_(std::move(failure)) {}  // NOLINT: implicit by design

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Failure& failure() const { return std::get<1>(v_); }
    Status status() const { return ok() ? Status() : Status(failure()); }

private:
    std::variant<T, Failure> v_;
};

}  // namespace flowtile::support
