/*
 * Converts text between CP932 and UTF-8 with iconv, and passes only ASCII through when no
 * converter can be opened. Each public function returns pure-ASCII input untouched. Otherwise it
 * uses a thread_local Converter for its direction, so each thread opens an iconv descriptor once
 * and no thread shares one. Converter::run drives iconv through a fixed buffer. At each byte it
 * cannot convert, it writes a replacement and skips ahead by a length the caller chooses: one byte
 * for CP932 input, one whole UTF-8 character for UTF-8 input.
 */
#include "core/support/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace flowtile::support {

namespace {

bool isAscii(const std::string& s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// One converter per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `in`; at a byte that cannot be converted, appends
    // `replacement` and skips `skip(position)` bytes.
    template <typename Skip>
    std::string run(const std::string& in, const char* replacement, Skip skip) {
        std::string out;
        // This is only a capacity hint; the loop appends however much each chunk of output
        // produces.
        out.reserve(in.size() * 3 + 8);
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // iconv takes a non-const char** for its input, although it only reads through it.
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[4096];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            // iconv advances src and dst past what it converted, and returns -1 with errno set
            // when it stops early.
            const size_t r = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<size_t>(dst - buf));
            // Any other return means all the remaining input was converted.
            if (r != static_cast<size_t>(-1)) break;
            // E2BIG only means buf filled up; its bytes were already appended, so the loop runs
            // again with an empty buffer.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (a sequence cut off at the end): replace it.
            out += replacement;
            // min keeps the skip from running past the end of the input.
            const size_t n = std::min(srcLeft, skip(src, srcLeft));
            src += n;
            srcLeft -= n;
            ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        // This last call, with no input, flushes any shift state the converter still holds into
        // buf.
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        ::iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        return out;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 character starting at `p`, or 1 when it is malformed.
size_t utf8Length(const char* p, size_t left) {
    const auto c = static_cast<unsigned char>(p[0]);
    size_t n = 1;
    // Lead bytes 0xC2..0xDF, 0xE0..0xEF and 0xF0..0xF4 start 2-, 3- and 4-byte characters; any
    // other byte, a stray continuation byte included, counts as one.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
    }
    if (n > left) return 1;
    for (size_t i = 1; i < n; ++i) {
        // Each following byte must match 10xxxxxx. For example, 0xE3 0x81 0x41 fails at 0x41, so
        // only the lead byte is skipped and 'A' is converted next.
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

// Without a converter (no gconv modules) ASCII still passes.
std::string asciiOnly(const std::string& s, const char* replacement) {
    std::string out;
    for (const char c : s) {
        if (static_cast<unsigned char>(c) < 0x80) {
            out += c;
        } else {
            out += replacement;
        }
    }
    return out;
}

}  // namespace

std::string cp932ToUtf8(const std::string& bytes) {
    // ASCII is the same in both encodings, so ASCII input, empty input included, needs no
    // converter.
    if (isAscii(bytes)) return bytes;
    static constexpr const char* kReplacement = "\xEF\xBF\xBD";
    // The descriptor is opened on the first non-ASCII call in a thread and closed when that thread
    // exits.
    thread_local Converter conv("UTF-8", "CP932");
    if (!conv.valid()) return asciiOnly(bytes, kReplacement);
    // Skipping a single byte lets iconv try again at the very next byte.
    return conv.run(bytes, kReplacement, [](const char*, size_t) -> size_t { return 1; });
}

std::string utf8ToCp932(const std::string& text) {
    if (isAscii(text)) return text;
    thread_local Converter conv("CP932", "UTF-8");
    if (!conv.valid()) return asciiOnly(text, "?");
    // A character CP932 lacks is still valid UTF-8, so all of its bytes are skipped under one '?'.
    // Malformed bytes go one at a time.
    return conv.run(text, "?", utf8Length);
}

// The strerror text is treated as UTF-8; an ASCII message comes back unchanged.
std::string systemErrorText(int err) { return utf8ToCp932(std::strerror(err)); }

}  // namespace flowtile::support
