#pragma once
// Scoped bindings to the events of a client (and of anything else that
// fans out to handlers, such as the meter session's sinks).
//
// An event is a slot for at most one handler. Bind fills the slot and
// returns a TBinding: a move-only token that empties the slot again when it
// is destroyed or released. A slot that is already taken is refused (an
// assertion in debug builds, EModbusError otherwise), so two owners never
// overwrite each other silently. A token that outlives the object holding
// the slot does nothing: the owner and the client may be destroyed in any
// order.
//
// Threading: bind and release on the thread that raises the events (the
// client's owner thread). With completions on the worker thread (see
// TModBusClient), bind before the first request and release after the last
// completion.

#include "modbus/ModbusTypes.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>

class TBinding
{
public:
    TBinding() = default;
    TBinding(std::weak_ptr<const void> ALife, std::function<void()> AClear)
        : FLife(std::move(ALife)),
          FClear(std::move(AClear))
    {
    }
    TBinding(TBinding &&AOther) noexcept
        : FLife(std::move(AOther.FLife)),
          FClear(std::exchange(AOther.FClear, nullptr))
    {
    }
    TBinding &operator=(TBinding &&AOther) noexcept
    {
        if (this != &AOther) {
            Release();
            FLife = std::move(AOther.FLife);
            FClear = std::exchange(AOther.FClear, nullptr);
        }
        return *this;
    }
    TBinding(const TBinding &) = delete;
    TBinding &operator=(const TBinding &) = delete;
    ~TBinding() { Release(); }

    // Empties the slot now (nothing when the slot's holder is gone).
    void Release() noexcept
    {
        if (auto clear = std::exchange(FClear, nullptr); clear && !FLife.expired())
            clear();
        FLife.reset();
    }
    // True while the handler sits in a live slot.
    bool Bound() const { return FClear && !FLife.expired(); }

private:
    std::weak_ptr<const void> FLife;
    std::function<void()> FClear;
};

template <class F>
class TClientEvent;

// The holder's side: its lifetime marker and the binding of its slots.
// A holder keeps one as a member; destroying it ends every binding made
// through it.
class TBindingHolder
{
public:
    TBindingHolder() = default;
    TBindingHolder(const TBindingHolder &) = delete;
    TBindingHolder &operator=(const TBindingHolder &) = delete;

    template <class F, class THandler>
    [[nodiscard]] TBinding Bind(TClientEvent<F> &AEvent, THandler &&AHandler);

    // A binding whose release runs AClear while the holder lives.
    [[nodiscard]] TBinding Make(std::function<void()> AClear) const { return TBinding(FLife, std::move(AClear)); }

    // Ends every binding made so far (their releases do nothing from now on).
    void EndAll() { FLife = std::make_shared<char>(0); }

private:
    std::shared_ptr<const void> FLife = std::make_shared<char>(0);
};

// One event slot; called like the handler it holds, assigned only by Bind.
template <class F>
class TClientEvent
{
public:
    TClientEvent() = default;
    TClientEvent(const TClientEvent &) = delete;
    TClientEvent &operator=(const TClientEvent &) = delete;

    explicit operator bool() const noexcept { return static_cast<bool>(FHandler); }
    template <class... TArgs>
    void operator()(TArgs &&...AArgs) const
    {
        FHandler(std::forward<TArgs>(AArgs)...);
    }

private:
    friend class TBindingHolder;
    F FHandler;
};

template <class F, class THandler>
TBinding TBindingHolder::Bind(TClientEvent<F> &AEvent, THandler &&AHandler)
{
    Q_ASSERT_X(!AEvent, "TBindingHolder::Bind", "event already bound");
    if (AEvent)
        throw EModbusError(QStringLiteral("Event handler already bound!"));
    F handler(std::forward<THandler>(AHandler));
    if (!handler)
        throw EModbusError(QStringLiteral("Empty event handler!"));
    AEvent.FHandler = std::move(handler);
    TClientEvent<F> *slot = &AEvent;
    return Make([slot] { slot->FHandler = nullptr; });
}
