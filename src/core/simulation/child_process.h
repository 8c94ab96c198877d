// The child process that runs the user program, in its sandbox
// (child_sandbox.h): started with the channel (a socket on which the child
// rings to wake us) on descriptor 3 and the shared page, with the mailbox
// every request and reply passes through, on descriptor 4, an empty
// environment and nothing else open; it dies with us. The simulator reads
// its messages, answers those that ask, and reads the running row from the
// shared page whatever state the child is in.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/simulation/child_protocol.h"
#include "core/support/status.h"

namespace flowtile::simulation {

class ChildProcess {
public:
    // Starts `executable` with `folder` (ending in '/') as its working folder,
    // where the shared page's file is made.
    static support::Expected<std::unique_ptr<ChildProcess>> start(const std::string& executable,
                                                                  const std::string& folder);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    enum class Wait {
        Message,  // a whole message is in `out`
        Timeout,  // nothing came within the time
        Closed,   // the child closed the channel (it ended)
        Woken,    // `wakeFd` became readable first: the caller has something to do
        Refused,  // the sandbox refused a system call: refusedCall() tells which
    };
    // Waits at most `timeoutMs` for the child's next message, or until
    // `wakeFd` (when >= 0) is readable.
    Wait receive(protocol::Request& out, int timeoutMs, int wakeFd = -1);
    // Answers the request received last (it never waits for the child).
    void reply(const protocol::Reply& reply);
    // The system call the sandbox refused (after Wait::Refused), -1 when
    // unknown. The child waits in it until it is ended.
    int refusedCall();

    // The row the child marked last (slot -1 when none).
    int slot() const;
    int row() const;
    // What the child wrote to the shared page; read it only while the child
    // waits for a reply or has ended.
    const volatile protocol::Page& page() const {
        return *static_cast<const volatile protocol::Page*>(page_);
    }

    // The gate, the breakpoints and the counters, which the simulator may
    // write (the gate and breakpoints at any time, the counters while the
    // child waits).
    volatile protocol::Page& sharedPage() { return *static_cast<volatile protocol::Page*>(page_); }

    // Ends the child at once (SIGKILL) and waits for it.
    void kill();
    // Stops the child where it is (SIGSTOP), or lets it go on (SIGCONT).
    void suspend(bool stop);
    // Waits for the child to end (at most `timeoutMs`, then kills it); true
    // when it ended by itself. Afterwards exitStatus() or termSignal() tell how.
    bool waitEnd(int timeoutMs);
    int exitStatus() const { return exitStatus_; }  // -1 when killed by a signal
    int termSignal() const { return termSignal_; }  // 0 when it exited

private:
    ChildProcess() = default;
    bool reap(bool block);
    void takeListener();
    Wait receiveSetup(protocol::Request& out, int timeoutMs);
    bool takeRequest(protocol::Request& out);

    pid_t pid_ = -1;
    int channel_ = -1;
    int listener_ = -1;              // the sandbox's refusals (-1: they raise SIGSYS instead)
    std::uint32_t lastRequest_ = 0;  // the mailbox's request taken last
    std::chrono::nanoseconds spin_{50'000};  // how long to look at the page before sleeping
    void* page_ = nullptr;
    int exitStatus_ = -1;
    int termSignal_ = 0;
    bool ended_ = false;
};

}  // namespace flowtile::simulation
