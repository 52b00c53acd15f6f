#pragma once
// TModbusHandOver: how the Modbus worker thread hands a completion to the
// client's owner thread and waits until it has run there (the blocking
// hand-over), or, in direct mode, runs it on the worker itself.
//
// Blocking mode: the work item stays on the worker's stack, so a hand-over
// needs no copy and no allocation; the owner runs it from its event loop
// (a queued call on AOwner) and wakes the worker through a futex word. The
// worker spins briefly before it sleeps, see ModbusHandOver.cpp. One item
// is in flight at a time.
//
// Direct mode: Run calls the work at once on the calling (worker) thread.
// Meant for headless programs whose handlers are safe on the worker.

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <type_traits>

class TModbusHandOver
{
public:
    TModbusHandOver(QObject *AOwner, bool ADirect);
    TModbusHandOver(const TModbusHandOver &) = delete;
    TModbusHandOver &operator=(const TModbusHandOver &) = delete;

    bool Direct() const { return FDirect; }

    // Worker: runs AWork on the owner thread (or here in direct mode) and
    // returns once it has run. Exceptions from AWork are swallowed; work
    // items guard their own calls.
    template <typename F>
    void Run(F &&AWork)
    {
        using TF = std::remove_reference_t<F>;
        if (FDirect) {
            try {
                AWork();
            } catch (...) {
            }
            return;
        }
        Deliver({&AWork, [](void *AObject) { (*static_cast<TF *>(AObject))(); }});
    }
    // Worker: its last act; ends ServeUntilWorkerEnded.
    void WorkerEnded();
    // Owner: runs the hand-overs until the worker has ended (while it stops).
    void ServeUntilWorkerEnded();

private:
    struct TWork
    {
        void *Object = nullptr;
        void (*Call)(void *) = nullptr;
    };
    void Deliver(TWork AWork);
    void WaitServed();
    void ServePending();

    QObject *FOwner;
    const bool FDirect;
    // Guards the work item and the end flag; ServeUntilWorkerEnded waits on
    // the condition for either. The worker waits for FPendingDone (a futex
    // word) on its own, see WaitServed.
    std::mutex FMutex;
    std::condition_variable FCv;
    TWork FPending;
    bool FPendingTaken = false;
    bool FWorkerEnded = false;
    std::atomic<uint32_t> FPendingDone{0};
    std::atomic<bool> FWorkerWaiting{false};
    // Worker only: how it waits before sleeping.
    int FSpinCheckIn = 0;
    int FSpinBackOff = 0;
    bool FSharedCpu = true;
};
