#include "core/simulation/child_build.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <regex>

#include "core/codegen/build_runner.h"
#include "core/simulation/texts.h"
#include "core/support/process.h"
#include "core/support/text_file.h"

namespace flowtile::simulation {

namespace {

constexpr const char* kChildName = "user_sim";
constexpr const char* kCompileLog = "compile.txt";
constexpr int kCompileTimeoutMs = 60000;
constexpr int kCompileCpuSeconds = 60;

bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Names of the boards' special function registers and register macros: the
// PIC18's (TRISB, PORTBbits, ADCON0, ...), the ARM's TivaWare-style "..._R"
// macros and HWREG.
bool isBoardRegister(const std::string& name) {
    static const std::regex kPic(
        "(TRIS|PORT|LAT)[A-E]|ADCON[0-2]|ADRES[HL]?|INTCON[23]?|T[0-3]CON|TMR[0-3][HL]?|"
        "PI[RE][12]|IPR[12]|RCSTA|TXSTA|TXREG|RCREG|SPBRGH?|BAUDCON|OSC(CON|TUNE)|"
        "CCP[12]CON|CCPR[12][HL]?|PR2|SSP(CON[12]|STAT|BUF|ADD)|EECON[12]|EEADR|EEDATA|"
        "WDTCON|RCON|HLVDCON|CMCON|CVRCON|STATUS|WREG|BSR|FSR[0-2][HL]?|INDF[0-2]|"
        "TBLPTR[ULH]?|TABLAT|PCLATH|PCLATU|STKPTR|PROD[HL]|R[A-E][0-7]");
    static const std::regex kArm(
        "(GPIO_PORT[A-Q]|SYSCTL|NVIC|ADC[01]|UART[0-7]|TIMER[0-5]|WTIMER[0-5]|I2C[0-3]|SSI[0-3]|"
        "PWM[01]|QEI[01]|HIB|FLASH|UDMA|USB0|CAN[01]|COMP|EEPROM|WATCHDOG[01])_[A-Z0-9_]*_R");
    if (name == "HWREG" || name == "HWREGB" || name == "HWREGH") return true;
    // PORTBbits, INTCONbits: the bit fields of a PIC register.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, "bits") == 0)
        return std::regex_match(name.substr(0, name.size() - 4), kPic);
    return std::regex_match(name, kPic) || std::regex_match(name, kArm);
}

// The name between the first pair of quotes ('x', `x', "x") of a message.
std::string quotedName(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\'' && text[i] != '`' && text[i] != '"') continue;
        size_t j = i + 1;
        while (j < text.size() && isIdentChar(text[j])) ++j;
        if (j > i + 1 && j < text.size() && (text[j] == '\'' || text[j] == '"'))
            return text.substr(i + 1, j - i - 1);
    }
    return {};
}

// A compiler line that reports a fault: an error, or a symbol the linker
// could not find (which gcc's linker reports without the word error).
bool isErrorLine(const std::string& line) {
    return line.find("error") != std::string::npos || line.find("Error:") != std::string::npos ||
           line.find("undefined reference") != std::string::npos;
}

// The message of a compiler line after "file:line[:col]: error: " (or from
// "undefined reference" on).
std::string messagePart(const std::string& line) {
    std::string m = line;
    if (const auto ref = line.find("undefined reference"); ref != std::string::npos) {
        m = line.substr(ref);
    } else if (const auto at = line.find("error:"); at != std::string::npos) {
        m = line.substr(at + 6);
    } else if (const auto as = line.find("Error:"); as != std::string::npos) {
        m = line.substr(as + 6);
    }
    const auto first = m.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : m.substr(first);
}

// The first User.c line (1-based) holding `name` as a whole word, 0 when none.
int lineNaming(const std::vector<std::string>& fileLines, const std::string& name) {
    for (size_t i = 0; i < fileLines.size(); ++i) {
        const std::string& l = fileLines[i];
        for (size_t at = l.find(name); at != std::string::npos; at = l.find(name, at + 1)) {
            const bool left = at == 0 || !isIdentChar(l[at - 1]);
            const bool right = at + name.size() >= l.size() || !isIdentChar(l[at + name.size()]);
            if (left && right) return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

}  // namespace

bool needsCp932Reading(const std::string& bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (!lead) continue;
        if (bytes[i + 1] == '\\') return true;
        ++i;  // the trail byte
    }
    return false;
}

ChildCompiler findChildCompiler(bool needCp932) {
    if (!needCp932) {
        if (std::string tcc = support::findProgram("tcc"); !tcc.empty()) return {tcc, true};
    }
    if (std::string gcc = support::findProgram("gcc"); !gcc.empty()) return {gcc, false};
    if (std::string cc = support::findProgram("cc"); !cc.empty()) return {cc, false};
    return {};
}

std::vector<CompileStep> childCompileSteps(const ChildCompiler& compiler, const std::string& gcc,
                                           const codegen::BuildTarget& target,
                                           const std::string& kitFolder, bool needCp932,
                                           const std::string& output) {
    const std::string common = kitFolder + "common/";
    const std::string host = kitFolder + "host/";
    std::vector<std::string> defines = {"-DQ_HOST", "-DQ_SIM"};
    if (!target.arm) {
        defines.push_back("-DQ_VAR_INT=short");  // the board's 16-bit int for A..P
        if (target.subBoard) defines.push_back("-DQ_SUB_BOARD_BUILD");
    }
    defines.insert(defines.end(),
                   {"-I.", "-I" + common + "include", "-I" + common + "src", "-I" + host});
    std::vector<std::string> gccArgs = {"-std=gnu11", "-O1", "-w", "-fno-strict-aliasing", "-pipe"};
    if (needCp932) {
        gccArgs.push_back("-finput-charset=CP932");
        gccArgs.push_back("-fexec-charset=CP932");
    }
    const std::vector<std::string> link = {
        "-static", "-no-pie", "-Wl,-e,q_sim_entry", "-Wl,-z,noexecstack", "-o", output};
    const std::vector<std::string> sources = {"User.c", host + "sim_main.c",
                                              common + "src/q_core.c", common + "src/q_proto.c",
                                              host + "q_port_sim.c"};
    // Linked whole, with no loader: the sandbox lets the child read no file,
    // and the entry point (sim_main.c) seals it before the C library starts.
    if (!compiler.tcc) {
        gccArgs.insert(gccArgs.end(), defines.begin(), defines.end());
        gccArgs.insert(gccArgs.end(), link.begin(), link.end());
        gccArgs.insert(gccArgs.end(), sources.begin(), sources.end());
        return {{compiler.path, gccArgs}};
    }
    // tcc compiles (in milliseconds); gcc makes the static program, which
    // tcc cannot, with the gold linker: the default one links tcc's calls of
    // the C library's processor-specific functions (memcpy) into a program
    // that crashes in its start-up.
    std::vector<std::string> tccArgs = {"-w"};
    tccArgs.insert(tccArgs.end(), defines.begin(), defines.end());
    tccArgs.push_back("-c");
    tccArgs.insert(tccArgs.end(), sources.begin(), sources.end());
    std::vector<std::string> linkArgs = {"-fuse-ld=gold"};
    linkArgs.insert(linkArgs.end(), link.begin(), link.end());
    for (const char* object : {"User.o", "sim_main.o", "q_core.o", "q_proto.o", "q_port_sim.o"})
        linkArgs.push_back(object);
    return {{compiler.path, tccArgs}, {gcc, linkArgs}};
}

support::Confinement compileConfinement(const std::string& kitFolder,
                                        const std::string& buildFolder,
                                        const std::vector<std::string>& compilers) {
    support::Confinement c;
    c.memoryBytes = std::uint64_t(1) << 30;
    c.cpuSeconds = kCompileCpuSeconds;
    c.fileBytes = std::uint64_t(64) << 20;
    c.confineFiles = true;
    auto exists = [](const std::string& path) { return ::access(path.c_str(), F_OK) == 0; };
    for (const std::string sub : {"common/include", "common/src", "host"})
        c.readPaths.push_back(kitFolder + sub);
    // The compilers, their headers and libraries, and the system's loader.
    for (const char* system : {"/usr", "/lib", "/lib64", "/lib32", "/libx32", "/bin", "/sbin",
                               "/etc/ld.so.cache", "/etc/alternatives"})
        if (exists(system)) c.readPaths.push_back(system);
    for (const std::string& compiler : compilers) {
        char resolved[PATH_MAX];
        if (::realpath(compiler.c_str(), resolved) == nullptr) continue;
        std::string folder = resolved;
        folder = folder.substr(0, folder.rfind('/'));
        if (!folder.empty()) c.readPaths.push_back(folder);
    }
    c.writePaths = {buildFolder, "/dev/null"};
    return c;
}

namespace {

bool startsWith(const std::string& s, size_t at, const char* word) {
    return s.compare(at, std::strlen(word), word) == 0;
}

}  // namespace

std::optional<UnsafeLine> firstUnsafeLine(const std::vector<std::string>& userCLines) {
    for (size_t i = 0; i < userCLines.size(); ++i) {
        const std::string& l = userCLines[i];
        std::string lower = l;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const int line = static_cast<int>(i) + 1;
        // A file put into the program by the assembler, whatever its name.
        if (lower.find("incbin") != std::string::npos) return UnsafeLine{line, ".incbin"};
        if (lower.find(".include") != std::string::npos) return UnsafeLine{line, ".include"};
        size_t at = l.find_first_not_of(" \t");
        if (at == std::string::npos) continue;
        if (l[at] == '#')
            ++at;
        else if (startsWith(l, at, "%:"))  // the digraph of #
            at += 2;
        else
            continue;
        at = l.find_first_not_of(" \t", at);
        if (at == std::string::npos) continue;
        if (!startsWith(l, at, "include") && !startsWith(l, at, "import")) continue;
        at = l.find_first_not_of(" \t", l.find_first_of(" \t\"<", at));
        const std::string operand = at == std::string::npos ? std::string() : l.substr(at);
        // A header by its plain name only: <stdio.h>, "Q_Type.h".
        const char open = operand.empty() ? '\0' : operand[0];
        const size_t close = operand.find(open == '<' ? '>' : '"', 1);
        const std::string name = (open == '<' || open == '"') && close != std::string::npos
                                     ? operand.substr(1, close - 1)
                                     : std::string();
        if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos ||
            name.find('\\') != std::string::npos)
            return UnsafeLine{line, name.empty() ? operand : name};
    }
    return std::nullopt;
}

namespace {
// The first error; a compiler that said none is quoted by its first line.
std::string firstErrorLine(const std::vector<std::string>& lines) {
    std::string first;
    for (const auto& l : lines) {
        if (isErrorLine(l)) {
            first = l;
            break;
        }
    }
    if (first.empty()) {
        for (const auto& l : lines)
            if (!l.empty()) {
                first = l;
                break;
            }
    }
    return first;
}
}  // namespace

int compileFailureLine(const std::vector<std::string>& lines,
                       const std::vector<std::string>& userCLines) {
    const std::string first = firstErrorLine(lines);
    const std::string name = quotedName(messagePart(first));
    // The assembler numbers the lines of its own input, whatever file name
    // it gives: its error comes from the program's asm statements, the first
    // of which names the row.
    const bool assembler = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Assembler messages:") != std::string::npos;
    });
    if (assembler) {
        for (const char* word : {"__asm__", "__asm", "asm"})
            if (const int line = lineNaming(userCLines, word); line > 0) return line;
        return 0;
    }
    const int line = codegen::userCLineNumber(first);
    // A link error names no line: the first line naming the symbol does.
    return line == 0 && !name.empty() ? lineNaming(userCLines, name) : line;
}

std::string compileFailureText(int language, const std::vector<std::string>& lines,
                               const codegen::LineMap& lineMap,
                               const std::vector<std::string>& userCLines) {
    const std::string message = messagePart(firstErrorLine(lines));
    const std::string name = quotedName(message);
    const int line = compileFailureLine(lines, userCLines);
    const codegen::LineOrigin origin = lineMap.at(line);
    if (!origin.isRow()) return text(language, Text::CompileOther, message);
    const std::string row = rowText(language, origin.slot, origin.row);
    if (!name.empty() && isBoardRegister(name))
        return text(language, Text::CompileRegister, row, name);
    return text(language, Text::CompileError, row, message);
}

support::Expected<std::string> compileChild(const SimulationSource& source,
                                            const std::string& kitFolder, int language,
                                            support::ProcessLauncher& launcher) {
    const std::string folder = source.target.buildFolder;
    const support::Expected<std::string> read = support::readFileBytes(folder + "User.c");
    if (!read)
        return support::Failure{folder + "User.c", 0, 0,
                                text(language, Text::CompilerFailed, "User.c")};
    const std::string& bytes = *read;
    const auto userCLines = support::splitLines(bytes);
    // A file the program names beyond the kit's headers is refused by its
    // row before any compiler runs; the compilers' file rules stop what
    // this reading of the text would miss.
    if (const auto unsafe = firstUnsafeLine(userCLines)) {
        const codegen::LineOrigin origin = source.lineMap.at(unsafe->line);
        return support::Failure{folder + "User.c", unsafe->line, 0,
                                text(language, Text::CompileConfined,
                                     rowText(language, origin.slot, origin.row), unsafe->file)};
    }
    const bool cp932 = needsCp932Reading(bytes);
    const std::string gcc = findChildCompiler(true).path;
    if (gcc.empty()) return support::Failure{{}, 0, 0, text(language, Text::NoCompiler)};
    // tcc first; when it fails, gcc too: its line numbers are exact (tcc may
    // name the line after an error) and its messages clearer.
    std::vector<ChildCompiler> compilers;
    if (const ChildCompiler first = findChildCompiler(cp932); !first.path.empty()) {
        compilers.push_back(first);
        if (first.tcc) compilers.push_back({gcc, false});
    }
    std::vector<std::string> programs;
    for (const auto& c : compilers) programs.push_back(c.path);
    auto confinement = compileConfinement(kitFolder, folder, programs);

    const std::string output = folder + kChildName;
    const std::string logPath = folder + kCompileLog;
    for (const ChildCompiler& compiler : compilers) {
        ::unlink(output.c_str());
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (log < 0)
            return support::Failure{logPath, 0, 0, text(language, Text::CompilerFailed, logPath)};
        bool ok = true;
        for (const CompileStep& step :
             childCompileSteps(compiler, gcc, source.target, kitFolder, cp932, output)) {
            support::ProcessSpec spec;
            spec.program = step.program;
            spec.args = step.args;
            spec.workingFolder = folder;
            spec.environment = {{"LC_ALL", "C"}, {"TMPDIR", folder}};
            spec.stdoutFd = log;
            spec.stderrMode = support::StderrMode::Merge;
            spec.confinement = confinement;
            auto started = launcher.start(spec);
            if (!started) {
                ::close(log);
                return support::Failure{
                    {}, 0, 0, text(language, Text::CompilerFailed, started.failure().text())};
            }
            support::Process& process = **started;
            if (!process.wait(kCompileTimeoutMs)) {
                process.kill();
                ::close(log);
                return support::Failure{
                    {},
                    0,
                    0,
                    text(language, Text::CompileTooLong, std::to_string(kCompileTimeoutMs / 1000))};
            }
            if (process.exitCode() != 0) {
                ok = false;
                break;
            }
        }
        ::close(log);
        if (ok && support::fileExists(output)) return output;
    }

    // The compiler's messages; an unreadable log leaves them out.
    const support::Expected<std::string> log = support::readFileBytes(logPath, 1 << 20);
    const std::string logBytes = log ? *log : std::string();
    const auto logLines = support::splitLines(logBytes);
    return support::Failure{folder + "User.c", compileFailureLine(logLines, userCLines), 0,
                            compileFailureText(language, logLines, source.lineMap, userCLines)};
}

}  // namespace flowtile::simulation
