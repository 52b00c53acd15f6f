#include "modbus/ModbusHandOver.h"

#include <QMetaObject>

#include <chrono>
#include <utility>

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

// The worker's wait for the owner thread. A plain futex word: waking the
// worker costs one system call and no mutex hand-back (a condition variable
// re-locks its mutex contended, which costs a second wake-up call).
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

void FutexWait(std::atomic<uint32_t> &AWord, uint32_t AExpected)
{
    ::syscall(SYS_futex, reinterpret_cast<uint32_t *>(&AWord), FUTEX_WAIT_PRIVATE, AExpected, nullptr, nullptr,
              0);
}

void FutexWakeOne(std::atomic<uint32_t> &AWord)
{
    ::syscall(SYS_futex, reinterpret_cast<uint32_t *>(&AWord), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Longest spin of the worker for the owner thread, a little above the
// wake-up of an idle owner on another core plus a short callback.
constexpr auto kHandOverSpin = microseconds(100);

// Waits up to ABudget for AWord to be set. With ASharedCpu the owner can
// only run when the worker gives way, so each round yields the processor
// (the owner runs its hand-over and goes back to sleep, and the worker finds
// the word set without either of them making a futex call); otherwise the
// owner runs beside the worker and a pause keeps the spin cheap.
bool SpinUntilSet(const std::atomic<uint32_t> &AWord, microseconds ABudget, bool ASharedCpu)
{
    const auto until = steady_clock::now() + ABudget;
    for (unsigned i = 1;; ++i) {
        if (AWord.load(std::memory_order_acquire)) return true;
        if (ASharedCpu)
            sched_yield();
        else
            CpuRelax();
        if ((ASharedCpu || i % 32 == 0) && steady_clock::now() >= until)
            return AWord.load(std::memory_order_acquire) != 0;
    }
}

} // namespace

TModbusHandOver::TModbusHandOver(QObject *AOwner, bool ADirect)
    : FOwner(AOwner),
      FDirect(ADirect)
{
}

void TModbusHandOver::Deliver(TWork AWork)
{
    {
        std::lock_guard lock(FMutex);
        FPending = AWork;
        FPendingTaken = false;
        FPendingDone.store(0, std::memory_order_relaxed);
    }
    FCv.notify_all(); // ServeUntilWorkerEnded may be waiting for work to serve
    QMetaObject::invokeMethod(
        FOwner, [this] { ServePending(); }, Qt::QueuedConnection);
    WaitServed();
}

// How the worker waits for the owner thread before it sleeps. Sleeping and
// being woken costs the worker two system calls and, when the owner runs on
// another core, a wake-up from idle that takes as long as the owner's own
// (tens of µs on a virtual machine). A short spin saves both. After a spin
// that ran out (the owner was busy) the next hand-overs sleep at once, so a
// busy owner does not make the worker burn a core.
void TModbusHandOver::WaitServed()
{
    if (FPendingDone.load(std::memory_order_acquire)) return;
    bool spin = true;
    if (FSpinBackOff > 0) {
        --FSpinBackOff;
        spin = false;
    } else if (FSpinCheckIn-- == 0) {
        // Affinity may change while the worker runs; looked at again every
        // so many hand-overs. On one CPU the worker can only give way.
        FSpinCheckIn = 64;
        cpu_set_t set;
        CPU_ZERO(&set);
        FSharedCpu = pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0 || CPU_COUNT(&set) < 2;
    }
    if (spin) {
        const bool served = SpinUntilSet(FPendingDone, kHandOverSpin, FSharedCpu);
        if (served) return;
        FSpinBackOff = 16;
    }
    // Announced before the last look at the flag, and the owner sets the
    // flag before it looks at this one (both sequentially consistent): one
    // of the two always sees the other, so no wake-up is lost; the kernel
    // re-checks the word before it sleeps.
    FWorkerWaiting.store(true);
    while (FPendingDone.load() == 0)
        FutexWait(FPendingDone, 0);
    FWorkerWaiting.store(false);
}

void TModbusHandOver::ServePending()
{
    TWork work;
    {
        std::lock_guard lock(FMutex);
        if (!FPending.Call || FPendingTaken) return;
        FPendingTaken = true;
        work = std::exchange(FPending, TWork{});
    }
    try {
        work.Call(work.Object);
    } catch (...) {
        // Every work item guards its own calls; nothing may reach the loop.
    }
    FPendingDone.store(1);
    if (FWorkerWaiting.load()) FutexWakeOne(FPendingDone);
}

void TModbusHandOver::WorkerEnded()
{
    {
        std::lock_guard lock(FMutex);
        FWorkerEnded = true;
    }
    FCv.notify_all();
}

void TModbusHandOver::ServeUntilWorkerEnded()
{
    for (;;) {
        std::unique_lock lock(FMutex);
        FCv.wait(lock, [this] { return FWorkerEnded || (FPending.Call && !FPendingTaken); });
        if (FWorkerEnded) break;
        lock.unlock();
        ServePending();
    }
}
