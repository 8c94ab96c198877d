// The language files and the code library: any bytes read without a crash or
// a read past the data.
#include <cstdint>
#include <string>

#include "core/codegen/code_library.h"
#include "core/context/messages.h"
#include "fuzz_files.h"

using namespace flowtile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    context::LangTable table;
    table.LangFile[0] = fuzz::writeScratch("Japanese.Txt", data, size);
    table.loadLanguage(0);
    for (int n = 0; n < context::kMessageCount; ++n) (void)table.msg(0, n);
    const codegen::CodeLibrary lib =
        codegen::parseCodeLibrary(std::string(reinterpret_cast<const char*>(data), size));
    (void)lib;
    return 0;
}
