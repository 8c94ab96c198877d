/*
 * Builds the texts the simulation shows a user. Each text is a pair of UTF-8 literals, one
 * Japanese and one English; pick() chooses one by language and converts it to the file code page.
 * rowText() names a program row. forbiddenKind() sorts a refused system call number into a kind,
 * and forbiddenWhat() turns that kind into a phrase, falling back to syscallName(). signalWhat()
 * does the same for signal numbers. text() looks up a template by its Text value and fills in %1
 * and %2 with the caller's bytes, unconverted.
 */
#include "core/simulation/texts.h"

#include <sys/syscall.h>

#include <csignal>

#include "core/support/codepage.h"

namespace flowtile::simulation {

namespace {

// Both languages sit side by side, so one table serves either language and the choice is made per
// call.
struct Pair {
    const char* ja;
    const char* en;
};

// Only language 1 gives English; 0 and every other value give Japanese. The conversion happens
// here, so callers always receive code-page bytes.
std::string pick(int language, const Pair& p) {
    return support::utf8ToCp932(language == 1 ? p.en : p.ja);
}

// The next search starts just past the inserted value, so a value that itself contains the key is
// not replaced again. For example, s "x (%1)", key "%1", value "ioctl": the key is found at 3,
// giving "x (ioctl)", and the next search starts at 8.
std::string replaceAll(std::string s, const std::string& key, const std::string& value) {
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + value.size()))
        s.replace(at, key.size(), value);
    return s;
}

}  // namespace

// A negative slot or row means the child has not marked a row yet, as with the -1 that Outcome and
// Sample use.
std::string rowText(int language, int slot, int row) {
    if (slot < 0 || row < 0) {
        return pick(language, {"プログラム (最初の行より前)", "the program, before its first row"});
    }
    // Slot 0 is Main and slot N is "Sub-N". The row comes in 0-based and is shown 1-based, so slot
    // 3, row 5 gives "row 6 of Sub-3". In Japanese, only the two particles go through the
    // code-page conversion; the ASCII name and number are used as they are.
    const std::string program = slot == 0 ? "Main" : "Sub-" + std::to_string(slot);
    const std::string n = std::to_string(row + 1);
    return language == 1
               ? "row " + n + " of " + program
               : program + support::utf8ToCp932(" の ") + n + support::utf8ToCp932(" 行目");
}

// The calls wrapped in #ifdef are not defined by every architecture's headers, so each is compiled
// in only where it exists, and the same switch builds everywhere. Any number not listed falls to
// Other.
ForbiddenKind forbiddenKind(int nr) {
    switch (nr) {
#ifdef SYS_open
        case SYS_open:
#endif
#ifdef SYS_creat
        case SYS_creat:
#endif
#ifdef SYS_stat
        case SYS_stat:
#endif
#ifdef SYS_lstat
        case SYS_lstat:
#endif
#ifdef SYS_access
        case SYS_access:
#endif
        case SYS_openat:
        case SYS_openat2:
        case SYS_faccessat:
        case SYS_faccessat2:
        case SYS_statx:
        case SYS_lseek:
        case SYS_truncate:
        case SYS_ftruncate:
        case SYS_chdir:
        case SYS_getdents64:
            return ForbiddenKind::File;
#ifdef SYS_unlink
        case SYS_unlink:
#endif
#ifdef SYS_rmdir
        case SYS_rmdir:
#endif
#ifdef SYS_rename
        case SYS_rename:
#endif
        case SYS_unlinkat:
        case SYS_renameat:
        case SYS_renameat2:
            return ForbiddenKind::Delete;
        case SYS_socket:
        case SYS_socketpair:
        case SYS_connect:
        case SYS_bind:
        case SYS_listen:
        case SYS_accept:
        case SYS_accept4:
        case SYS_sendto:
        case SYS_recvfrom:
        case SYS_sendmsg:
        case SYS_recvmsg:
            return ForbiddenKind::Network;
#ifdef SYS_fork
        case SYS_fork:
#endif
#ifdef SYS_vfork
        case SYS_vfork:
#endif
        case SYS_clone:
        case SYS_clone3:
        case SYS_execve:
        case SYS_execveat:
            return ForbiddenKind::Process;
        case SYS_kill:
        case SYS_tgkill:
        case SYS_tkill:
        case SYS_rt_sigqueueinfo:
        case SYS_rt_tgsigqueueinfo:
        case SYS_pidfd_send_signal:
            return ForbiddenKind::Signal;
        case SYS_ptrace:
        case SYS_process_vm_readv:
        case SYS_process_vm_writev:
            return ForbiddenKind::Debug;
        // mmap, mprotect and pkey_mprotect are all classed as Memory, which forbiddenWhat() words
        // as making memory executable.
        case SYS_mmap:
        case SYS_mprotect:
        case SYS_pkey_mprotect:
            return ForbiddenKind::Memory;
        // Real-time sleeps are refused because the child's time is simulated: it waits by sending
        // a message, not by sleeping.
        case SYS_nanosleep:
        case SYS_clock_nanosleep:
#ifdef SYS_pause
        case SYS_pause:
#endif
            return ForbiddenKind::Sleep;
        default:
            return ForbiddenKind::Other;
    }
}

// Names only the numbers in kNames; any other number becomes "#" followed by its decimal value, so
// 999 gives "#999". The table is built once, and its #ifdef entries follow the same rule as in
// forbiddenKind().
std::string syscallName(int nr) {
    struct Name {
        long nr;
        const char* name;
    };
    static const Name kNames[] = {
#ifdef SYS_open
        {SYS_open, "open"},
#endif
#ifdef SYS_fork
        {SYS_fork, "fork"},
#endif
#ifdef SYS_vfork
        {SYS_vfork, "vfork"},
#endif
        {SYS_openat, "openat"},
        {SYS_socket, "socket"},
        {SYS_connect, "connect"},
        {SYS_clone, "clone"},
        {SYS_clone3, "clone3"},
        {SYS_execve, "execve"},
        {SYS_kill, "kill"},
        {SYS_tgkill, "tgkill"},
        {SYS_ioctl, "ioctl"},
        {SYS_nanosleep, "nanosleep"},
        {SYS_clock_nanosleep, "clock_nanosleep"},
        {SYS_rt_sigaction, "rt_sigaction"},
        {SYS_newfstatat, "newfstatat"},
        {SYS_fstat, "fstat"},
        {SYS_close, "close"},
        {SYS_getrandom, "getrandom"},
        {SYS_prctl, "prctl"},
        {SYS_ptrace, "ptrace"},
        {SYS_setrlimit, "setrlimit"},
        {SYS_read, "read"},
        {SYS_write, "write"},
        {SYS_lseek, "lseek"},
        {SYS_unlinkat, "unlinkat"},
        {SYS_mkdirat, "mkdirat"},
        {SYS_bind, "bind"},
        {SYS_getppid, "getppid"},
        {SYS_mmap, "mmap"},
        {SYS_mprotect, "mprotect"},
    };
    // A linear scan over a few dozen entries; it runs only when a refusal is reported.
    for (const Name& n : kNames)
        if (n.nr == nr) return n.name;
    return "#" + std::to_string(nr);
}

// Each kind maps to a phrase that fits the Forbidden template's %2 ("%1 tried %2."). Other leaves
// the switch and gets the generic phrase with the call's name.
std::string forbiddenWhat(int language, int nr) {
    switch (forbiddenKind(nr)) {
        case ForbiddenKind::File:
            return pick(language, {"ファイルを開こうと", "to open a file"});
        case ForbiddenKind::Delete:
            return pick(language, {"ファイルを消そうと", "to delete a file"});
        case ForbiddenKind::Network:
            return pick(language, {"ネットワークにつなごうと", "to open a network connection"});
        case ForbiddenKind::Process:
            return pick(language, {"プログラムを起動しようと", "to start another program"});
        case ForbiddenKind::Signal:
            return pick(language,
                        {"ほかのプロセスにシグナルを送ろうと", "to signal another process"});
        case ForbiddenKind::Debug:
            return pick(language, {"ほかのプロセスをのぞこうと", "to look into another process"});
        case ForbiddenKind::Memory:
            return pick(language,
                        {"メモリーを実行できるようにしようと", "to make memory executable"});
        case ForbiddenKind::Sleep:
            return pick(language, {"実時間で待とうと", "to wait in real time"});
        case ForbiddenKind::Other:
            break;
    }
    // Not a Text entry, so it uses replaceAll. SYS_ioctl, which is not listed in forbiddenKind(),
    // gives "to make a system call the simulation does not allow (ioctl)".
    return replaceAll(pick(language, {"シミュレーションでは使えないシステムコール (%1) を使おうと",
                                      "to make a system call the simulation does not allow (%1)"}),
                      "%1", syscallName(nr));
}

// Names the signals a faulting or resource-limited program typically dies of. Any other number
// gives "signal N" with the raw number.
std::string signalWhat(int language, int sig) {
    switch (sig) {
        case SIGSEGV:
            return pick(language,
                        {"メモリの誤ったアクセス (SIGSEGV)", "a bad memory access (SIGSEGV)"});
        case SIGFPE:
            return pick(language, {"0 での割り算などの演算エラー (SIGFPE)",
                                   "an arithmetic error such as a division by zero (SIGFPE)"});
        case SIGBUS:
            return pick(language, {"バスエラー (SIGBUS)", "a bus error (SIGBUS)"});
        case SIGILL:
            return pick(language, {"不正な命令 (SIGILL)", "an illegal instruction (SIGILL)"});
        case SIGABRT:
            return pick(language, {"abort の呼び出し (SIGABRT)", "a call of abort (SIGABRT)"});
        case SIGXCPU:
            return pick(language,
                        {"CPU 時間の使い切り (SIGXCPU)", "its processor time ran out (SIGXCPU)"});
        case SIGSYS:
            return pick(language, {"許されないシステムコール (SIGSYS)",
                                   "a system call the simulation does not allow (SIGSYS)"});
        default:
            return replaceAll(pick(language, {"シグナル %1", "signal %1"}), "%1",
                              std::to_string(sig));
    }
}

// kTexts is indexed by the Text value, so its entries must stay in exactly the order of the enum.
// A new Text member needs its pair at the same position, or every later id shows the wrong text.
std::string text(int language, Text id, const std::string& a1, const std::string& a2) {
    static const Pair kTexts[] = {
        {"%1が%2しました。", "%1 tried %2."},
        {"%1で止まりました: %2。", "%1 crashed: %2."},
        {"%1が実時間で 1 秒間進みませんでした (終わらないループ?)。",
         "%1 made no progress for 1 s of real time (a loop that never ends?)."},
        {"%1はシミュレーション用にコンパイルできません: %2",
         "%1 does not compile for the simulation: %2"},
        {"%1はボードのレジスタ %2 "
         "を使っています。シミュレーションにはボードのレジスタがありません。",
         "%1 uses %2, a register of the board: the simulation has no board registers."},
        {"User.c はシミュレーション用にコンパイルできません: %1",
         "User.c does not compile for the simulation: %1"},
        {"シミュレーション用の C コンパイラがありません (tcc か gcc を入れて下さい)。",
         "There is no C compiler for the simulation (install tcc or gcc)."},
        {"シミュレーション用の C コンパイラを起動できません: %1",
         "The C compiler for the simulation could not be started: %1"},
        {"%1でプログラムが終了しました (終了コード %2)。",
         "The program ended at %1 (exit status %2)."},
        {"シミュレーションの実行環境を準備できませんでした。",
         "The simulation could not set up the program's sandbox."},
        {"シミュレーション用にコンパイルしたプログラムを起動できませんでした (終了コード %1)。"
         "一時フォルダが実行を許さないときは TMPDIR で別のフォルダを指定して下さい。",
         "The program compiled for the simulation could not be started (exit status %1). If the "
         "temporary folder does not allow running programs, choose another with TMPDIR."},
        {"プログラムが終わりました", "the program ended"},
        {"時間の上限に達しました", "the time limit was reached"},
        {"プログラムが exit(%1) を呼びました", "the program called exit(%1)"},
        {"停止しました", "stopped"},
        {"シミュレーション時間: %1 秒 (%2)", "Simulated time: %1 s (%2)"},
        {"終了: %1", "Ended: %1"},
        {"最後の位置: %1", "Final pose: %1"},
        {"シリアル出力:", "Serial output:"},
        {"LCD: %1", "LCD: %1"},
        {"%1がシミュレーションの決まりを破りました: %2。", "%1 broke the simulation's rules: %2."},
        {"シミュレーターにわからないメッセージを送りました",
         "it sent a message the simulator does not understand"},
        {"与えられたより多くのシミュレーション時間を使ったと言いました",
         "it claimed more simulated time than it was given"},
        {"終わったと言ったあとも動き続けました", "it said it had ended but went on running"},
        {"順番にないメッセージを送りました", "it sent a message out of turn"},
        {"%1がシミュレーションでは使えないシステムコールを使おうとしました。",
         "%1 tried to make a system call the simulation does not allow."},
        {"%1はシミュレーション用にコンパイルできません: "
         "キットのヘッダーとビルドフォルダー以外のファイル "
         "(%2) は読めません。",
         "%1 does not compile for the simulation: it may read no file (%2) but the kit's headers "
         "and its build folder."},
        {"%1で外から止められました (%2)。", "%1 was ended from outside (%2)."},
        {"シミュレーション用のコンパイルが %1 秒で終わりませんでした。",
         "The compile for the simulation did not finish within %1 s."},
        {"%1でスタックが足りなくなりました (大きすぎるローカル配列か、深すぎる再帰?)。",
         "%1 ran out of stack (a local array too large, or a recursion too deep?)."},
        {"記録にサンプルがありません。", "The recording holds no samples."},
        {"記録の %1 番目のサンプルの時刻が前のサンプルより前です (PC の時計が戻されたか、"
         "ファイルが壊れています)。再生できません。",
         "Sample %1 of the recording is timed before the one before it (the PC's clock was set "
         "back, or the file is damaged): it cannot be replayed."},
        {"記録の長さが %1 あり、再生できる 1 時間を超えています (ファイルが壊れていませんか)。",
         "The recording spans %1, longer than the hour a replay may last (is the file damaged?)."},
    };
    // The template is converted before the substitution, so arguments already in the code page are
    // not converted a second time.
    const std::string t = pick(language, kTexts[static_cast<int>(id)]);
    std::string out;
    // One left-to-right pass: inserted arguments are never scanned again, so a "%1" inside a1
    // stays literal.
    for (size_t i = 0; i < t.size(); ++i) {
        // Only %1 and %2 are placeholders. A '%' followed by anything else, or a '%' at the very
        // end (guarded by i + 1 < size), is copied as it is.
        if (t[i] == '%' && i + 1 < t.size() && (t[i + 1] == '1' || t[i + 1] == '2')) {
            out += t[i + 1] == '1' ? a1 : a2;
            ++i;
        } else {
            out += t[i];
        }
    }
    return out;
}

}  // namespace flowtile::simulation
